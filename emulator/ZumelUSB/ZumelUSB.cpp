// Stand-in for the device library: finds the emulated device and opens its
// pipes through the named pipes that DeviceEmulator serves. The faulty
// variants are built from this file with one export left out. It uses no
// part of the C++ library: see LibraryPipeNames.h.
//
// It has no fault switch of its own: an open_file that fails is one that the
// device refused (DeviceEmulator::RefuseOpen), as with a real device.
#include <windows.h>

#include "emulator/LibraryPipeNames.h"

namespace {
// Every instance can be busy for a moment while the emulator hands an open
// over to its session and listens again.
constexpr int kOpenAttempts = 5;
constexpr DWORD kBusyWaitMs = 1000;
constexpr size_t kPipePathSize = 300;

HANDLE OpenDevicePipe(DevicePipe pipe) {
  char path[kPipePathSize];
  if (!CurrentDevicePipePath(pipe, path, sizeof path)) return INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    HANDLE handle = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      // One host read takes one device packet.
      DWORD mode = PIPE_READMODE_MESSAGE;
      ::SetNamedPipeHandleState(handle, &mode, nullptr, nullptr);
      return handle;
    }
    // No such pipe: the emulator is not running or the device is absent.
    if (::GetLastError() != ERROR_PIPE_BUSY) break;
    ::WaitNamedPipeA(path, kBusyWaitMs);
  }
  return INVALID_HANDLE_VALUE;
}

#ifndef ZUMEL_WITHOUT_OPEN_FILE
// A device acknowledges within a millisecond; this only bounds a wedged one.
constexpr DWORD kAcceptWaitMs = 5000;

// Reads the device's kOpenAccepted; false when the device closed the open
// instead, sent something else or said nothing within the bound.
bool DeviceAcceptedOpen(HANDLE pipe) {
  HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!event) return false;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event;
  unsigned char message = 0;
  DWORD received = 0;
  BOOL ok = ::ReadFile(pipe, &message, sizeof message, &received, &overlapped);
  if (ok || ::GetLastError() == ERROR_IO_PENDING) {
    if (::WaitForSingleObject(event, kAcceptWaitMs) != WAIT_OBJECT_0) ::CancelIo(pipe);
    ok = ::GetOverlappedResult(pipe, &overlapped, &received, TRUE);
  }
  ::CloseHandle(event);
  return ok && received == sizeof message && message == kOpenAccepted;
}

HANDLE OpenAcceptedPipe(DevicePipe pipe) {
  HANDLE handle = OpenDevicePipe(pipe);
  if (handle == INVALID_HANDLE_VALUE || DeviceAcceptedOpen(handle)) return handle;
  ::CloseHandle(handle);
  return INVALID_HANDLE_VALUE;
}
#endif
}  // namespace

extern "C" {

#ifndef ZUMEL_WITHOUT_OPEN_DEV
HANDLE __cdecl open_dev() { return OpenDevicePipe(DevicePipe::kPresence); }
#endif

#ifndef ZUMEL_WITHOUT_OPEN_FILE
HANDLE __cdecl open_file(const char* pipeName) {
  DevicePipe pipe;
  if (!DevicePipeFromName(pipeName, pipe)) return INVALID_HANDLE_VALUE;
  return OpenAcceptedPipe(pipe);
}
#endif

}  // extern "C"
