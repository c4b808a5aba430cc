#include "device/PipeTransfer.h"

namespace {
// The first issue and the one re-issue after a cancel.
constexpr int kIssues = 2;

// How often to ask whether a cancelled transfer has ended, one millisecond
// apart. A cancelled pipe transfer ends at once or within a few milliseconds,
// so the first answer nearly always settles it. We poll instead of calling
// GetOverlappedResult with waiting: with no event in the record that blocks on
// the pipe handle itself with no limit, and a driver that never ends the
// cancelled transfer would hang the worker for good. Some five seconds is far
// beyond any sound cancel.
constexpr DWORD kEndQueries = 5000;
}  // namespace

PipeTransfer::PipeTransfer(PipeCalls& calls)
    : m_calls(calls),
      m_record(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(OVERLAPPED))),
      // Manual reset: a poll that finds it set must not hide it from the next.
      m_completed(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

bool PipeTransfer::ClearRecord() {
  OVERLAPPED* record = Record();
  if (!record) return false;
  ::ZeroMemory(record, sizeof(*record));
  // Without an event the polls still bound the wait; they only sleep longer.
  record->hEvent = m_completed.get();
  return true;
}

PipeTransfer::StartEnd PipeTransfer::Issue(HANDLE pipe, TransferDirection direction, void* buffer,
                                           DWORD length) {
  m_lastError = ERROR_TIMEOUT;
  m_failedAtIssue = false;
  const DWORD error = m_calls.Issue(pipe, direction, buffer, length, &m_nBytes, Record());
  if (error == ERROR_SUCCESS) return StartEnd::kCompleted;
  if (error == ERROR_IO_PENDING) return StartEnd::kPending;
  m_lastError = error;
  m_failedAtIssue = true;
  return StartEnd::kFailed;
}

PipeTransfer::IssueEnd PipeTransfer::IssueOnce(HANDLE pipe, TransferDirection direction,
                                               void* buffer, DWORD length, DWORD pollBudget) {
  switch (Issue(pipe, direction, buffer, length)) {
    case StartEnd::kCompleted:
      return IssueEnd::kCompleted;
    case StartEnd::kFailed:
      return IssueEnd::kFailed;
    case StartEnd::kPending:
      break;
  }
  return AwaitIssued(pipe, pollBudget);
}

PipeTransfer::IssueEnd PipeTransfer::AwaitIssued(HANDLE pipe, DWORD pollBudget) {
  switch (WaitOverlapped(pipe, pollBudget)) {
    case WaitEnd::kCompleted:
      return IssueEnd::kCompleted;
    case WaitEnd::kFailed:
      return IssueEnd::kFailed;
    case WaitEnd::kStillPending:
      break;
  }
  return CancelIssued(pipe);
}

PipeTransfer::IssueEnd PipeTransfer::CancelIssued(HANDLE pipe) {
  // A transfer that completed between the last poll and the cancel counts
  // as completed: issued again, a payload chunk would reach the device twice.
  switch (CancelAndAwaitEnd(pipe)) {
    case CancelEnd::kCompleted:
      return IssueEnd::kCompleted;
    case CancelEnd::kEnded:
      return IssueEnd::kCancelled;
    case CancelEnd::kStillPending:
      break;
  }
  // On purpose: the system may still write into the record and set its
  // event.
  m_record.release();
  m_completed.release();
  return IssueEnd::kFailed;
}

PipeTransfer::StartEnd PipeTransfer::Start(HANDLE pipe, TransferDirection direction, void* buffer,
                                           DWORD length) {
  if (!ClearRecord()) return StartEnd::kFailed;
  return Issue(pipe, direction, buffer, length);
}

TransferOutcome PipeTransfer::Finish(HANDLE pipe) {
  return OutcomeOf(AwaitIssued(pipe, kUntilGivenUp));
}

TransferOutcome PipeTransfer::CancelStarted(HANDLE pipe) {
  // A record left to the system is the system's.
  if (!Record()) return TransferOutcome::kNotCompleted;
  return OutcomeOf(CancelIssued(pipe));
}

TransferOutcome PipeTransfer::OutcomeOf(IssueEnd end) {
  return end == IssueEnd::kCompleted ? TransferOutcome::kCompleted : TransferOutcome::kNotCompleted;
}

TransferOutcome PipeTransfer::BoundedTransfer(HANDLE pipe, TransferDirection direction,
                                              void* buffer, DWORD length, DWORD pollBudget) {
  // Cleared before the first issue only: the re-issue reuses the record.
  if (!ClearRecord()) return TransferOutcome::kNotCompleted;
  for (int issue = 0; issue < kIssues; ++issue) {
    const IssueEnd end = IssueOnce(pipe, direction, buffer, length, pollBudget);
    if (end != IssueEnd::kCancelled) return OutcomeOf(end);
  }
  return TransferOutcome::kNotCompleted;
}

TransferOutcome PipeTransfer::TransferOnce(HANDLE pipe, TransferDirection direction, void* buffer,
                                           DWORD length) {
  if (!ClearRecord()) return TransferOutcome::kNotCompleted;
  // Never issued again: the device may hold part of this write already, and
  // the count a cancel reports cannot tell how much.
  return OutcomeOf(IssueOnce(pipe, direction, buffer, length, kUntilGivenUp));
}

PipeTransfer::WaitEnd PipeTransfer::WaitOverlapped(HANDLE pipe, DWORD pollBudget) {
  if (!Record()) return WaitEnd::kFailed;
  // Each poll waits first, so a transfer that completes within it is found
  // by that poll's look, and the last wait is never wasted.
  for (DWORD poll = 0; pollBudget == kUntilGivenUp || poll < pollBudget; ++poll) {
    m_calls.AwaitCompletion(Record(), kPollMilliseconds);
    const DWORD state = m_calls.Poll(pipe, Record(), &m_nBytes);
    if (state == ERROR_SUCCESS) return WaitEnd::kCompleted;
    if (state != ERROR_IO_INCOMPLETE) {
      m_lastError = state;
      return WaitEnd::kFailed;
    }
    if (m_calls.GivenUp()) break;
  }
  return WaitEnd::kStillPending;
}

// The record and buffer may be reused only once the cancelled transfer has
// ended; until then the system may still write into them.
PipeTransfer::CancelEnd PipeTransfer::CancelAndAwaitEnd(HANDLE pipe) {
  m_calls.Cancel(pipe);
  for (DWORD query = 0; query < kEndQueries; ++query) {
    DWORD error = m_calls.QueryEnd(pipe, Record(), &m_nBytes);
    if (error == ERROR_SUCCESS) return CancelEnd::kCompleted;
    if (error != ERROR_IO_INCOMPLETE) return CancelEnd::kEnded;
    m_calls.PauseWhileEnding();
  }
  return CancelEnd::kStillPending;
}
