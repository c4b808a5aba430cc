/*
 * Resolves the device name from the environment and maps pipe names and pipe kinds to paths, using
 * fixed buffers and C calls only.
 */
#include "emulator/LibraryPipeNames.h"

#include <cstdio>
#include <cstring>

namespace {
// Indexed by DevicePipe's value, so the order must follow that enum; the first pipe has no
// open_file name.
constexpr const char* kOpenFileNames[kDevicePipeCount] = {nullptr, "PIPE00", "PIPE01"};
}  // namespace

const char* CurrentDeviceNameInto(char* buffer, DWORD size) {
  DWORD length = ::GetEnvironmentVariableA(kDeviceNameVariable, buffer, size);
  // 0 means unset or empty; a length of at least size means the value did not fit.
  return (length == 0 || length >= size) ? kDefaultDeviceName : buffer;
}

bool DevicePipeFromName(const char* pipeName, DevicePipe& pipe) {
  if (!pipeName) return false;
  for (int index = 0; index < kDevicePipeCount; ++index) {
    if (kOpenFileNames[index] && std::strcmp(pipeName, kOpenFileNames[index]) == 0) {
      pipe = static_cast<DevicePipe>(index);
      return true;
    }
  }
  return false;
}

bool CurrentDevicePipePath(DevicePipe pipe, char* path, size_t size) {
  char name[kMaxDeviceNameBytes];
  int written = std::snprintf(path, size, "%s%s%s", kPipePathPrefix,
                              CurrentDeviceNameInto(name, kMaxDeviceNameBytes),
                              kPipeSuffixes[static_cast<int>(pipe)]);
  // snprintf returns the length it needed, so a result of size or more means the path was cut
  // short.
  return written > 0 && static_cast<size_t>(written) < size;
}
