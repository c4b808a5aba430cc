/*
 * Starts this same executable as a child writer and times, on the emulated device's side, the gap
 * between the child's start command arriving and its last payload byte arriving.
 */
#include "bench/WriterChild.h"

#include <windows.h>

#include "base/UniqueResource.h"
#include "bench/DeviceWatch.h"
#include "emulator/DeviceEmulator.h"
#include "update/UpdateFile.h"

namespace {
constexpr DWORD kChildExitLimitMs = 10000;

std::string OwnPath() {
  char path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // The returned length excludes the terminating null, so the string holds just the path.
  return std::string(path, length);
}
}  // namespace

double TimeWriterChild(DeviceEmulator& device, const std::string& arguments,
                       unsigned payloadBytes) {
  // Cleared before the child starts, so that the byte counts the watch waits for refer to this
  // child's writes alone.
  device.ClearCapture();
  // The path is quoted so that one containing spaces stays a single argument. CreateProcessA may
  // write into the command-line buffer, which is why it gets a mutable string.
  std::string commandLine = "\"" + OwnPath() + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // The child inherits our environment, and with it the device's name.
  if (!::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    return -1;
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  DeviceWatch watch(device);
  // From the start command on: the child's own start-up is not the pipe's.
  const double started = watch.WaitForBytes(kStartCommandSize);
  // The second wait is skipped when the start command never came. Its target is cumulative: a
  // 1000-byte payload waits for kStartCommandSize + 1000 bytes, summed in 64 bits so that it
  // cannot wrap.
  const double arrived =
      started < 0
          ? -1
          : watch.WaitForBytes(kStartCommandSize + static_cast<unsigned long long>(payloadBytes));
  // The child gets 10 s to exit after its bytes arrive. If it is still running, it is killed and
  // the run fails even though the bytes were timed.
  if (::WaitForSingleObject(process.get(), kChildExitLimitMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.get(), 1);
    return -1;
  }
  // Starts nonzero, so an exit code that cannot be read counts as failure.
  DWORD exitCode = 1;
  ::GetExitCodeProcess(process.get(), &exitCode);
  return arrived < 0 || exitCode != 0 ? -1 : arrived - started;
}
