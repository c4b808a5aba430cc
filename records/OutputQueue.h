#pragma once
// Text for an output that nobody may be reading: a pipe whose reader has
// stopped, a console paused by a selection. A write there waits until room
// is made, possibly for good; here a thread of the queue's own makes it, so
// the thread that queues the text (the dialog's, during an update) never
// waits. At most kMaxWaiting texts wait; one beyond them is dropped and
// counted.
#include <windows.h>

#include <deque>
#include <memory>
#include <string>

#include "base/UniqueResource.h"

class OutputQueue {
 public:
  static constexpr size_t kMaxWaiting = 32;
  // How long the destructor lets waiting texts go out.
  static constexpr DWORD kFinishWaitMs = 2000;

  // How a text reaches its output, called on the queue's thread only.
  enum class Kind { kBytes, kConsole };

  OutputQueue() = default;
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;
  // Waits up to kFinishWaitMs for the texts to go out, then gives up a
  // write that still waits: the process is ending.
  ~OutputQueue();

  // `output` is borrowed and must stay open while the process runs;
  // `owned`, when given, is the output itself, closed with the queue's
  // thread. False when no thread could be started: texts are then dropped.
  bool Start(HANDLE output, Kind kind, UniqueHandle owned = UniqueHandle());
  // Never waits on the output. `text` is UTF-8.
  void Queue(std::string text);
  // Texts dropped so far because too many were waiting, or there was no
  // thread.
  unsigned Dropped() const;
  // Texts queued and not yet written.
  size_t Waiting() const;
  // True once every text queued so far has been written (or failed), false
  // when `timeoutMs` passed first.
  bool Drain(DWORD timeoutMs) const;

 private:
  struct Shared;
  static UINT __cdecl WriterMain(LPVOID parameter);

  // Held by the queue and by its thread, which may outlive the queue when a
  // write never returns.
  std::shared_ptr<Shared> m_shared;
  UniqueHandle m_thread;
  unsigned m_droppedWithoutThread = 0;
};
