#include "device/PipeCalls.h"

#include "device/TransferCounters.h"

namespace {
constexpr DWORD kPauseMilliseconds = 1;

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
  bool signalled = false;
  if (record->hEvent) {
    signalled = ::WaitForSingleObject(record->hEvent, milliseconds) == WAIT_OBJECT_0;
  } else {
    ::Sleep(milliseconds);
  }
  if (!signalled) transfer_counters::CountFullWait();
  return signalled;
}

void PipeCalls::Cancel(HANDLE pipe) { ::CancelIo(pipe); }

DWORD PipeCalls::QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  return ErrorOf(::GetOverlappedResult(pipe, record, bytes, FALSE));
}

void PipeCalls::PauseWhileEnding() { ::Sleep(kPauseMilliseconds); }

PipeCalls& PipeCalls::Real() {
  static PipeCalls real;
  return real;
}
