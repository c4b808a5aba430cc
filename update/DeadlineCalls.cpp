#include "update/DeadlineCalls.h"

namespace {
constexpr ULONGLONG kNever = ~0ULL;
}  // namespace

void DeadlineCalls::StartDeadline(DWORD milliseconds, const volatile LONG* stop) {
  m_deadline = milliseconds == kNoDeadline ? kNever : ::GetTickCount64() + milliseconds;
  m_stop = stop;
}

bool DeadlineCalls::Over() const {
  return (m_stop && *m_stop != 0) || ::GetTickCount64() >= m_deadline;
}

DWORD DeadlineCalls::Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length,
                           DWORD* bytes, OVERLAPPED* record) {
  if (Over()) return ERROR_TIMEOUT;
  return m_beneath.Issue(pipe, direction, buffer, length, bytes, record);
}

BOOL DeadlineCalls::Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  // CancelIo reaches only this thread's transfers: the worker's own one.
  // A write that completed before the cancel still reports completion.
  if (Over()) m_beneath.Cancel(pipe);
  return m_beneath.Poll(pipe, record, bytes);
}

bool DeadlineCalls::AwaitCompletion(OVERLAPPED* record, DWORD milliseconds) {
  return !Over() && m_beneath.AwaitCompletion(record, milliseconds);
}

void DeadlineCalls::Cancel(HANDLE pipe) { m_beneath.Cancel(pipe); }

DWORD DeadlineCalls::QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  return m_beneath.QueryEnd(pipe, record, bytes);
}

void DeadlineCalls::PauseWhileEnding() { m_beneath.PauseWhileEnding(); }
