#pragma once
// The next update file, read whole on a worker thread while the run goes on
// (identifying the device, sending the image before it), so that its stage
// starts with the image in memory. The stage takes it only when it is the
// file the stage checked, unchanged since the read; otherwise the stage
// reads the file itself. One file at a time is read ahead: with the image
// being sent, two are in memory at most.
#include <windows.h>

#include <memory>
#include <string>

#include "base/UniqueResource.h"
#include "framework/MessagePump.h"
#include "update/UpdateFile.h"

class ImagePreload {
 public:
  ImagePreload() = default;
  ~ImagePreload() { Abandon(); }
  ImagePreload(const ImagePreload&) = delete;
  ImagePreload& operator=(const ImagePreload&) = delete;

  // Starts reading `path` (UTF-8) unless it is already being read; a read of
  // another file is let go first.
  void Start(const char* path);
  // Waits until a read of `path` has ended, while `pump` dispatches the
  // dialog's messages: the stage's own check opens the file without sharing.
  // False when `stop` was set first; the read is then let go.
  bool Finish(const char* path, MessagePump& pump, const bool& stop);
  // The image of `path` when it was read ahead whole (Finish), is the file
  // whose header is `checked` and has not changed since (`taken`: the
  // file's stamp as it was read, and the hash of the image). Whatever it
  // returns, nothing is read ahead afterwards.
  bool Take(const char* path, const BYTE (&checked)[kHeaderCheckSize], UniqueHeapBlock& image,
            DWORD& size, ImageTaken& taken);
  // Lets go of the read: a thread still reading frees what it reads itself.
  void Abandon();

 private:
  struct Slot;
  static UINT __cdecl ReadThread(LPVOID param);

  std::shared_ptr<Slot> m_slot;
  UniqueHandle m_thread;
};
