#pragma once
// The emulated device's state shared by its pipe threads: attached or not,
// stalled, read and start delays, the identification reply waiting in the IN
// endpoint, fault thresholds and counters. A change that the pipe threads must
// act on (unplug, attach, stall, a delay, stop) wakes every thread and returns
// once each has acted on it, so that a caller sees its effect at once.
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "emulator/DeviceEmulatorConfig.h"
#include "emulator/DevicePipeNames.h"
#include "emulator/WorkerSlot.h"

class DeviceState {
 public:
  struct Snapshot {
    bool present;
    // New opens are answered. Unplugging clears it before `present`, so that
    // whoever sees a pipe break finds the device gone when it looks again.
    bool answering;
    bool stalled;
    bool stopping;
    DWORD readDelayMs;
    DWORD startDelayMs;
    unsigned long long generation;
    // Counts Replug calls: a pipe opened before the latest one is broken.
    unsigned long long replugs;
  };

  explicit DeviceState(const DeviceEmulatorConfig& config);

  Snapshot Read() const;
  // PIPE00's buffer for instances created now: small while stalled, slow or
  // due to stall. Wine keeps the buffer of a pipe's first instance for every
  // later one until the name goes (at an unplug), so the buffer in force is
  // the one chosen at Start or at the latest Attach.
  DWORD OutBufferBytes() const;

  void Register(WorkerSlot& slot);
  void Unregister(WorkerSlot& slot);
  void Acknowledge(WorkerSlot& slot, unsigned long long generation);

  // Applied by every pipe thread but `self` before these return.
  void SetPresent(bool present, const WorkerSlot* self = nullptr);
  void SetStalled(bool stalled, const WorkerSlot* self = nullptr);
  // Unplugged and attached again in one instant: the pipes open now break
  // and a waiting reply is lost, but no open or probe finds the device gone.
  void Replug();
  void SetReadDelay(DWORD readDelayMs);
  void SetStartDelay(DWORD startDelayMs);
  void Stop();

  // Thresholds counted from now on, in bytes arriving on PIPE00; 0 disarms.
  void UnplugAfterBytes(unsigned long long bytes);
  void StallAfterBytes(unsigned long long bytes);
  // The hold mid-write (DeviceEmulatorConfig::holdAfterBytes), counted from
  // now on; 0 bytes disarms.
  void HoldAfterBytes(unsigned long long bytes, DWORD holdMs);
  // For the PIPE00 thread, with `inWrite` bytes of the current write read
  // so far: how many more bytes it may read before the hold (0: no hold
  // armed), and, once they are read, how long to hold (0: no hold due). A
  // hold is handed out once.
  unsigned long long BytesBeforeHold(unsigned long long inWrite) const;
  DWORD TakeHold(unsigned long long inWrite);

  // One whole host write to PIPE00 has arrived: answers "!" and fires the
  // thresholds. `self` is the PIPE00 thread that read it, which must close
  // its own handle when this returns true (the device is now unplugged).
  bool OnWriteReceived(const unsigned char* data, size_t size, const WorkerSlot& self);

  // The identification request: a lone "!".
  static bool IsIdentificationRequest(const unsigned char* data, size_t size);

  void SetReply(const std::vector<unsigned char>& reply);
  // Each "!" is answered with a message of no bytes, until SetReply.
  void SetEmptyReply();
  void SetReplyDelay(DWORD replyDelayMs);
  // The reply waiting to be read and its id; false when none waits or it is
  // not due yet.
  bool PendingReply(std::vector<unsigned char>& reply, unsigned long long& id) const;
  unsigned long long PendingReplyId() const;
  // How long until the waiting reply is due; 0 when it is, or none waits.
  DWORD ReplyDueInMs() const;
  // The host has read reply `id`: it leaves the endpoint.
  void ReplyTaken(unsigned long long id);

  // PIPE00's opens take turns in the order the host connected them, each
  // until it ends, so that the writes of two opens (two stages) never
  // interleave at the device, whatever the pipe's buffer holds.
  unsigned long long TakeOutTurn();
  bool IsOutTurn(unsigned long long turn) const;
  void EndOutTurn(unsigned long long turn);

  // The device refuses the `nth` open of `pipe` from now on (1: the next);
  // 0 disarms.
  void RefuseOpen(DevicePipe pipe, unsigned nth);
  // The device takes the `nth` open of `pipe` from now on and breaks it
  // right after (DeviceEmulatorConfig::breakPipe00Open); 0 disarms.
  void BreakOpen(DevicePipe pipe, unsigned nth);
  enum class Admission { kRefused, kAdmitted, kAdmittedToBreak };
  // A host has connected to `pipe`: refused, or counted as open until
  // CountClose.
  Admission AdmitOpen(DevicePipe pipe);
  void CountClose(DevicePipe pipe);
  unsigned OpenCount(DevicePipe pipe) const;
  unsigned ConnectedCount(DevicePipe pipe) const;
  unsigned RepliesTaken() const;
  // Bounded waits for the counters; true once reached.
  bool WaitForOpenCount(DevicePipe pipe, unsigned count, DWORD timeoutMs) const;
  bool WaitForConnectedCount(DevicePipe pipe, unsigned count, DWORD timeoutMs) const;
  bool WaitForRepliesTaken(unsigned count, DWORD timeoutMs) const;
  // Wakes every pipe thread and returns once each has looked at the state.
  void Synchronize();

 private:
  // The reply to "!" enters the IN endpoint.
  void QueueReply();
  // Caller holds the lock.
  void WakeAll();
  void ChangeAndWait(std::unique_lock<std::mutex>& lock, const WorkerSlot* self);
  template <class Condition>
  bool WaitUntil(Condition condition, DWORD timeoutMs) const;
  // The count at which `more` from `now` is reached; 0 (disarmed) for none.
  static unsigned long long Threshold(unsigned long long now, unsigned long long more);

  mutable std::mutex m_mutex;
  // Signalled on every acknowledgement and counter change.
  mutable std::condition_variable m_changed;
  std::vector<WorkerSlot*> m_workers;

  // What Read() hands out: presence, stall, delays and the generation.
  Snapshot m_now;
  const DWORD m_pipeBufferBytes;
  const DWORD m_smallPipeBufferBytes;

  std::vector<unsigned char> m_reply;
  bool m_emptyReply;
  DWORD m_replyDelayMs;
  std::vector<unsigned char> m_pendingReply;
  unsigned long long m_pendingReplyId = 0;  // 0: none waiting
  ULONGLONG m_pendingReplyDueMs = 0;
  unsigned long long m_lastReplyId = 0;
  unsigned m_repliesTaken = 0;

  unsigned long long m_bytesReceived = 0;
  unsigned long long m_unplugAt = 0;  // 0: disarmed
  unsigned long long m_stallAt = 0;
  unsigned long long m_holdAt = 0;
  DWORD m_holdMs;

  unsigned long long m_lastOutTurn = 0;
  std::set<unsigned long long> m_liveOutTurns;

  unsigned m_opens[kDevicePipeCount] = {};
  unsigned m_connected[kDevicePipeCount] = {};
  // Opens that reached the device, refused ones included, and the one of
  // them to refuse (0: none).
  unsigned long long m_openAttempts[kDevicePipeCount] = {};
  unsigned long long m_refuseAt[kDevicePipeCount] = {};
  unsigned long long m_breakAt[kDevicePipeCount] = {};
};
