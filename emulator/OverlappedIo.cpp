/*
 * Runs one overlapped ReadFile, WriteFile or ConnectNamedPipe at a time. Each call resets the
 * shared OVERLAPPED in Prepare, issues the operation and sorts its result in Issued. A pending one
 * is later settled by Finish or Cancel through Collect. Outcome maps errors the same way for every
 * path.
 */
#include "emulator/OverlappedIo.h"

// Manual-reset event, so once signalled it stays set until the next operation is issued.
OverlappedIo::OverlappedIo() : m_event(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

OverlappedIo::~OverlappedIo() {
  if (m_pending) Cancel();
}

void OverlappedIo::Prepare(HANDLE pipe) {
  m_overlapped = OVERLAPPED{};
  m_overlapped.hEvent = m_event.get();
  m_pipe = pipe;
  m_bytes = 0;
  m_error = 0;
  m_connecting = false;
}

IoResult OverlappedIo::Read(HANDLE pipe, void* buffer, DWORD size) {
  Prepare(pipe);
  return Issued(::ReadFile(pipe, buffer, size, &m_bytes, &m_overlapped));
}

IoResult OverlappedIo::Write(HANDLE pipe, const void* data, DWORD size) {
  Prepare(pipe);
  return Issued(::WriteFile(pipe, data, size, &m_bytes, &m_overlapped));
}

IoResult OverlappedIo::Connect(HANDLE pipe) {
  Prepare(pipe);
  m_connecting = true;
  return Issued(::ConnectNamedPipe(pipe, &m_overlapped));
}

IoResult OverlappedIo::Issued(BOOL ok) {
  DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  if (error == ERROR_IO_PENDING) {
    m_pending = true;
    return IoResult::kPending;
  }
  // A transfer done at once reports its byte count reliably only here.
  if (error == ERROR_SUCCESS || error == ERROR_MORE_DATA) {
    // For ERROR_MORE_DATA this call fails again with that error, and Outcome then reads it.
    ok = ::GetOverlappedResult(m_pipe, &m_overlapped, &m_bytes, FALSE);
  }
  return Outcome(ok);
}

IoResult OverlappedIo::Outcome(BOOL ok) {
  if (ok) return IoResult::kCompleted;
  m_error = ::GetLastError();
  if (m_error == ERROR_MORE_DATA) return IoResult::kMoreData;
  // A client that connected before the connect was asked for, whether or not
  // it has closed again since, is still an open of the device.
  if (m_connecting && (m_error == ERROR_PIPE_CONNECTED || m_error == ERROR_NO_DATA)) {
    return IoResult::kCompleted;
  }
  return IoResult::kFailed;
}

IoResult OverlappedIo::Collect(BOOL wait) {
  BOOL ok = ::GetOverlappedResult(m_pipe, &m_overlapped, &m_bytes, wait);
  // Only a collect that does not wait can find the operation still running, and it then stays
  // pending.
  if (!ok && ::GetLastError() == ERROR_IO_INCOMPLETE) return IoResult::kPending;
  m_pending = false;
  return Outcome(ok);
}

IoResult OverlappedIo::Finish() { return Collect(FALSE); }

IoResult OverlappedIo::Cancel() {
  if (!m_pending) return IoResult::kFailed;
  ::CancelIoEx(m_pipe, &m_overlapped);
  // After an abort, error() is ERROR_OPERATION_ABORTED; a completion that won the race comes back
  // as kCompleted with its byte count.
  return Collect(TRUE);
}
