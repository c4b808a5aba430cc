/*
 * Builds the pipe paths that both sides open, and device names that are unique per test.
 */
#include "emulator/DevicePipeNames.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "emulator/LibraryPipeNames.h"

namespace {
constexpr size_t kUniqueNameLength = 256;

std::atomic<unsigned> g_uniqueCounter{0};
}  // namespace

std::string CurrentDeviceName() {
  char name[kMaxDeviceNameBytes];
  return CurrentDeviceNameInto(name, kMaxDeviceNameBytes);
}

std::string DevicePipePath(const std::string& deviceName, DevicePipe pipe) {
  // The enum's value indexes kPipeSuffixes, so the enum order must match the suffix order.
  return kPipePathPrefix + deviceName + kPipeSuffixes[static_cast<int>(pipe)];
}

std::string UniqueDeviceName(const char* prefix) {
  char name[kUniqueNameLength];
  // The atomic counter keeps two names made in one process within one tick distinct.
  std::snprintf(name, sizeof name, "%s-%lu-%lu-%u", prefix, ::GetCurrentProcessId(),
                ::GetTickCount(), g_uniqueCounter++);
  return name;
}
