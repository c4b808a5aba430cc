#pragma once
// The device's side of one open of one of its pipes, served on a thread of
// its own until the host closes its handle, the device is unplugged or the
// emulator stops. Closing the server end breaks the host's handle.
#include <atomic>
#include <thread>

#include "emulator/DeviceCapture.h"
#include "emulator/DeviceState.h"
#include "emulator/OverlappedIo.h"

class PipeSession {
 public:
  // Takes over `connected`, a server pipe end whose client has connected.
  // `breakAfterAcceptance`: the device closes its end once the host has its
  // acceptance, and serves nothing.
  PipeSession(DevicePipe pipe, UniqueHandle connected, DeviceState& state, DeviceCapture& capture,
              bool breakAfterAcceptance = false);
  ~PipeSession();
  PipeSession(const PipeSession&) = delete;
  PipeSession& operator=(const PipeSession&) = delete;

  bool Finished() const { return m_finished; }

 private:
  void Run();
  void Serve();
  // Each returns when the session should end.
  void ServePresence();
  void ServeOut();
  void ServeIn();

  // Current state if the session goes on, acknowledged; false when it ends.
  bool Continue(DeviceState::Snapshot& snapshot);
  // Keeps a read pending that ends when the host closes its handle; false
  // once it has.
  bool WatchForClose(OverlappedIo& watch);
  void Record(const unsigned char* data, size_t size);
  // PIPE00: true while the device holds mid-write (DeviceState::TakeHold),
  // having waited a while; false when it may read on.
  bool HeldMidWrite(unsigned long long inWrite);
  // PIPE00: how much the next read may take without passing a hold.
  DWORD ReadLimit(unsigned long long inWrite) const;
  // PIPE00 with a start delay: 0 when the next write may be read now, else
  // how long to wait before looking again. The start command is held from
  // the moment it is first seen; a lone "!" is read at once.
  DWORD StartCommandHoldMs(DWORD startDelayMs);

  DevicePipe m_pipe;
  UniqueHandle m_instance;
  DeviceState& m_state;
  DeviceCapture& m_capture;
  WorkerSlot m_slot;
  // DeviceState::Snapshot::replugs when this open was taken.
  unsigned long long m_replugs = 0;
  // PIPE00 only: this open's place in line (DeviceState::TakeOutTurn).
  unsigned long long m_outTurn = 0;
  // PIPE00 only: this open's start command has not been read yet, and when
  // it was first seen waiting (0: not yet).
  bool m_startCommandDue = true;
  ULONGLONG m_startCommandSeenMs = 0;
  // PIPE00 only: when the hold under way ends (0: none under way).
  ULONGLONG m_holdEndMs = 0;
  const bool m_breakAfterAcceptance;
  unsigned char m_discard[16] = {};
  std::atomic<bool> m_finished{false};
  std::thread m_thread;
};
