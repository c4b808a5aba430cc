/*
 * Starts the program from its session folder and waits for its main dialog. The constructor only
 * sets the device name in the environment the program will get. Start records the first step that
 * failed, so a caller can report it.
 */
#include "harness/session/ProgramSession.h"

#include "device/DeviceLibrary.h"
#include "emulator/DevicePipeNames.h"

ProgramSession::ProgramSession(uidriver::CurrentFolder current,
                               const std::string& programFolderName, const std::string& deviceName)
    : folder(current, programFolderName) {
  // The program and an emulated device find each other only through this variable, so a generated
  // name keeps this session apart from others.
  folder.SetEnvironment(kDeviceNameVariable,
                        deviceName.empty() ? UniqueDeviceName("program") : deviceName);
}

bool ProgramSession::Start(const uidriver::LaunchOptions& options) {
  // Cleared first, so a successful start after a failed one reports no stale step.
  m_failedStep.clear();
  if (!folder.Ready()) return Fail("Quelvo.exe was not copied");
  if (!app.Start(options)) {
    return Fail("the program did not start, error " + std::to_string(app.StartError()));
  }
  dialog = app.WaitForMainDialog();
  if (!dialog) return Fail("no main dialog");
  return true;
}

bool ProgramSession::HasDeviceLibrary() { return uidriver::BinHas(kDeviceLibraryName); }

// Returns false, so that a caller can write "return Fail(...)".
bool ProgramSession::Fail(const std::string& step) {
  m_failedStep = step;
  return false;
}
