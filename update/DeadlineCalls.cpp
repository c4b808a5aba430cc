/*
 * Wraps another set of pipe calls so that Issue and AwaitCompletion refuse once the deadline has
 * passed or the stop flag is set. Poll, Cancel, QueryEnd and PauseWhileEnding always pass through,
 * so a pending transfer can still be finished or cancelled.
 */
#include "update/DeadlineCalls.h"

namespace {
constexpr ULONGLONG kNever = ~0ULL;
}  // namespace

void DeadlineCalls::StartDeadline(DWORD milliseconds, const std::atomic<LONG>* stop) {
  // INFINITE maps to the largest tick count; otherwise, 500 ms at tick 10000 gives a deadline of
  // 10500.
  m_deadline = milliseconds == kNoDeadline ? kNever : ::GetTickCount64() + milliseconds;
  m_stop = stop;
}

bool DeadlineCalls::Stopped() const {
  // Without a flag, the calls never count as stopped.
  return m_stop && m_stop->load(std::memory_order_acquire) != 0;
}

bool DeadlineCalls::GivenUp() const { return Stopped() || ::GetTickCount64() >= m_deadline; }

DWORD DeadlineCalls::Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length,
                           DWORD* bytes, OVERLAPPED* record) {
  if (GivenUp()) return ERROR_TIMEOUT;
  return m_beneath.Issue(pipe, direction, buffer, length, bytes, record);
}

DWORD DeadlineCalls::Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  return m_beneath.Poll(pipe, record, bytes);
}

bool DeadlineCalls::AwaitCompletion(OVERLAPPED* record, DWORD milliseconds) {
  return !GivenUp() && m_beneath.AwaitCompletion(record, milliseconds);
}

void DeadlineCalls::Cancel(HANDLE pipe) { m_beneath.Cancel(pipe); }

DWORD DeadlineCalls::QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  return m_beneath.QueryEnd(pipe, record, bytes);
}

void DeadlineCalls::PauseWhileEnding() { m_beneath.PauseWhileEnding(); }
