/*
 * Makes the real system calls behind PipeCalls' virtual functions, with which PipeTransfer issues,
 * polls, waits for and cancels an overlapped pipe transfer. Each result is ERROR_SUCCESS or the
 * error read straight after the failing call, and Real() hands out one shared instance.
 */
#include "device/PipeCalls.h"

namespace {
constexpr DWORD kPauseMilliseconds = 1;

// GetLastError is read at once, before another call can overwrite it.
DWORD ErrorOf(BOOL result) { return result ? ERROR_SUCCESS : ::GetLastError(); }
}  // namespace

DWORD PipeCalls::Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length,
                       DWORD* bytes, OVERLAPPED* record) {
  if (direction == TransferDirection::kRead)
    return ErrorOf(::ReadFile(pipe, buffer, length, bytes, record));
  return ErrorOf(::WriteFile(pipe, buffer, length, bytes, record));
}

DWORD PipeCalls::Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  return ErrorOf(::GetOverlappedResult(pipe, record, bytes, FALSE));
}

bool PipeCalls::AwaitCompletion(OVERLAPPED* record, DWORD milliseconds) {
  // A record with no event cannot end its wait early, so this reports false and the following Poll
  // decides.
  if (record->hEvent) return ::WaitForSingleObject(record->hEvent, milliseconds) == WAIT_OBJECT_0;
  ::Sleep(milliseconds);
  return false;
}

void PipeCalls::Cancel(HANDLE pipe) { ::CancelIo(pipe); }

DWORD PipeCalls::QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  return ErrorOf(::GetOverlappedResult(pipe, record, bytes, FALSE));
}

void PipeCalls::PauseWhileEnding() { ::Sleep(kPauseMilliseconds); }

PipeCalls& PipeCalls::Real() {
  // Built on first use; C++11 makes that construction thread-safe.
  static PipeCalls real;
  return real;
}
