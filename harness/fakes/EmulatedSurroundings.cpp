/*
 * Sets up a test's surroundings: the device name goes into the environment before the emulator is
 * built, and the current folder moves to a temporary one until the destructor restores the former
 * folder.
 */
#include "harness/fakes/EmulatedSurroundings.h"

#include <windows.h>

#include "harness/support/TestFiles.h"

namespace {
std::string CurrentFolder() {
  char path[MAX_PATH] = "";
  const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, path);
  // A path too long for the buffer, or a failed call, gives an empty name.
  return std::string(path, length < MAX_PATH ? length : 0);
}
}  // namespace

EmulatedSurroundings::EmulatedSurroundings() : m_formerFolder(CurrentFolder()) {
  DeviceEmulatorConfig config;
  config.name = UniqueDeviceName("RunUnitTest");
  ::SetEnvironmentVariableA(kDeviceNameVariable, config.name.c_str());
  m_device = std::make_unique<DeviceEmulator>(config);
  ::SetCurrentDirectoryA(m_folder.path().c_str());
}

EmulatedSurroundings::~EmulatedSurroundings() { ::SetCurrentDirectoryA(m_formerFolder.c_str()); }

bool EmulatedSurroundings::Start() { return m_device->Start(); }

bool EmulatedSurroundings::AddFile(const std::string& name, const Bytes& bytes) const {
  return WriteBytes(m_folder / name, bytes);
}
