#pragma once
// One read or write on a pipe handle, with a record of its own and a wait
// that notices the completion at once: a USB write completes only once the
// device has taken it, so nearly every chunk is still pending at its first
// poll. Each poll waits at most one millisecond on the transfer's event.
//
// Two ways to wait. BoundedTransfer polls a fixed number of times, cancels,
// issues the transfer once more and polls again: for a read, or a write that
// may reach the device twice. TransferOnce issues its transfer once and
// waits until it completes, fails or the calls give up: a device that has
// taken part of a write and paused must get the rest of that same write,
// never the write again from its start.
//
// A transfer that fails at once or during a wait (a broken pipe, a closed
// handle) ends the call at once: it is no busy device.
//
// Each worker owns one PipeTransfer and uses it from its own thread only:
// CancelIo reaches the calling thread's transfers, and the object's record
// serves one transfer at a time. A cancelled transfer has always ended before
// the record or buffer is used again, so the caller may reuse or free the
// buffer once a transfer call returns (see Usable for the one exception).
#include "base/UniqueResource.h"
#include "device/PipeCalls.h"

enum class TransferOutcome { kCompleted, kNotCompleted };

class PipeTransfer {
 public:
  explicit PipeTransfer(PipeCalls& calls = PipeCalls::Real());

  PipeTransfer(const PipeTransfer&) = delete;
  PipeTransfer& operator=(const PipeTransfer&) = delete;

  // ReadFile or WriteFile of `length` bytes at `buffer`, polled at most
  // `pollBudget` times per wait, issued at most twice. The byte count is not
  // examined: a short read that completes counts as completed. A handle of
  // -1 fails at the issue and is not completed at once.
  TransferOutcome BoundedTransfer(HANDLE pipe, TransferDirection direction, void* buffer,
                                  DWORD length, DWORD pollBudget);

  // ReadFile or WriteFile of `length` bytes at `buffer`, issued once and
  // waited for until it completes, fails, or the calls give up
  // (PipeCalls::GivenUp); a given-up transfer is cancelled and counts as
  // completed only if it completed before the cancel took hold. With calls
  // that never give up, a transfer that never ends is waited for for good.
  TransferOutcome TransferOnce(HANDLE pipe, TransferDirection direction, void* buffer,
                               DWORD length);

  // TransferOnce in two halves, for a writer that keeps a second write in
  // flight while it waits for the first. Start issues the transfer once;
  // Finish waits for it as TransferOnce does. Both transfers must be this
  // thread's on one pipe: the cancel of a given-up one (CancelIo) takes every
  // transfer of the thread on that pipe with it, and CancelStarted then
  // awaits the end of the other.
  enum class StartEnd { kCompleted, kPending, kFailed };
  StartEnd Start(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length);
  TransferOutcome Finish(HANDLE pipe);
  // Cancels the started transfer and waits for its end: completed when it
  // completed before the cancel took hold.
  TransferOutcome CancelStarted(HANDLE pipe);

  enum class WaitEnd { kCompleted, kStillPending, kFailed };
  // Polls the pending transfer up to `pollBudget` times (kUntilGivenUp: until
  // the calls give up), each poll waiting at most kPollMilliseconds for its
  // completion. Stops at the first poll that finds it completed or failed.
  WaitEnd WaitOverlapped(HANDLE pipe, DWORD pollBudget);
  static constexpr DWORD kUntilGivenUp = INFINITE;

  // What the last completed transfer reported moving. Only a reply is read
  // by it, where a read that brought nothing is no reply; a write counts as
  // whole whatever the driver reports.
  DWORD LastByteCount() const { return m_nBytes; }
  // The error the last transfer that failed ended with: at its issue or in
  // a wait (ERROR_BROKEN_PIPE, ERROR_INVALID_HANDLE...); ERROR_TIMEOUT for
  // one given up or left to the system.
  DWORD LastError() const { return m_lastError; }
  // The last transfer failed at its issue: nothing of it reached the pipe.
  bool LastFailedAtIssue() const { return m_failedAtIssue; }

  // False once a cancelled transfer did not end in time: its record is then
  // left to the system for good and every later transfer is not completed at
  // once, without touching the pipe. That transfer's buffer may still be read or
  // written by the system, so the caller must not free it.
  bool Usable() const { return m_record.valid(); }

  // The longest one poll waits; a budget of N polls lasts at most N of them.
  static constexpr DWORD kPollMilliseconds = 1;

 private:
  enum class CancelEnd { kCompleted, kEnded, kStillPending };

  OVERLAPPED* Record() const { return static_cast<OVERLAPPED*>(m_record.get()); }
  // Clears the record for a new transfer and gives it the event; false
  // once the record has been left to the system.
  bool ClearRecord();
  // How one issue of a transfer ended.
  enum class IssueEnd {
    kCompleted,  // at the issue, in the wait, or just before its cancel took hold
    kFailed,     // failed, or still pending after its cancel and left to the system
    kCancelled,  // still pending when the wait ran out, then cancelled and ended
  };
  // Issues the transfer on the record as it stands.
  StartEnd Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length);
  // Issues the transfer on the record and waits for it (AwaitIssued).
  IssueEnd IssueOnce(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length,
                     DWORD pollBudget);
  // Waits for the issued transfer; one still pending when the wait runs out
  // is cancelled and its end awaited.
  IssueEnd AwaitIssued(HANDLE pipe, DWORD pollBudget);
  // Cancels the issued transfer and awaits its end; one that does not end
  // leaves its record to the system for good.
  IssueEnd CancelIssued(HANDLE pipe);
  static TransferOutcome OutcomeOf(IssueEnd end);
  CancelEnd CancelAndAwaitEnd(HANDLE pipe);

  PipeCalls& m_calls;
  // On the heap, so that a record the system would not give back can outlive
  // this object and the worker's stack.
  UniqueHeapBlock m_record;
  // Set by the system when the record's transfer ends; waited on by polls.
  UniqueHandle m_completed;
  // Filled by the issue and every poll.
  DWORD m_nBytes = 0;
  DWORD m_lastError = ERROR_SUCCESS;
  bool m_failedAtIssue = false;
};
