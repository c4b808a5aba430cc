#pragma once
// The next update file, read whole on a worker thread while the run goes on
// (identifying the device, sending the image before it), so that its stage
// starts with the image in memory. The stage takes it only when it is the
// file the stage checked, unchanged since the read; otherwise the stage
// reads the file itself. One file at a time is read ahead: with the image
// being sent, two are in memory at most. A read that is let go stops at its
// next piece and closes its file before the run goes on: a next stage or
// run that opens the file without sharing finds it free.
#include <windows.h>

#include <memory>
#include <string>

#include "base/UniqueResource.h"
#include "framework/MessagePump.h"
#include "update/UpdateFile.h"

class ImagePreload {
 public:
  // `reads`: the read call beneath every file read ahead.
  explicit ImagePreload(FileReads& reads = FileReads::Real());
  ~ImagePreload();
  ImagePreload(const ImagePreload&) = delete;
  ImagePreload& operator=(const ImagePreload&) = delete;

  // Starts reading `path` (UTF-8) into `block` unless it is already being
  // read there; a read of another file is let go first. The block is the
  // read's until it is taken or let go.
  void Start(const char* path, ImageBlock& block);
  // Waits until a read of `path` has ended, while `pump` dispatches the
  // dialog's messages: the stage's own check opens the file without sharing.
  // False when `stop` was set first; the read is then let go.
  bool Finish(const char* path, MessagePump& pump, const bool& stop);
  // True when the image of `path` was read ahead whole into `block`
  // (Finish), is the file whose header is `checked` and has not changed
  // since (`size`: the image's; `taken`: the file's stamp as it was read,
  // and the hash of the image). Whatever it returns, nothing is read ahead
  // afterwards.
  bool Take(const char* path, const ImageBlock& block, const BYTE (&checked)[kHeaderCheckSize],
            DWORD& size, ImageTaken& taken);
  // Lets go of the read: a thread still reading stops at its next piece,
  // and is waited for (one piece at most), its file closed.
  void Abandon();

 private:
  struct Slot;
  static UINT __cdecl ReadThread(LPVOID param);

  FileReads& m_reads;
  std::unique_ptr<Slot> m_slot;
  UniqueHandle m_thread;
};
