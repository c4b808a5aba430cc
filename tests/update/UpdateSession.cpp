/*
 * Runs one isolated update test: the device gets a unique name passed to the program through its
 * environment, Start brings up device, program and dialog in that order, and RunUpdateUntil clicks
 * update and waits on the device's byte count.
 */
#include "tests/update/UpdateSession.h"

#include "harness/support/TestFiles.h"
#include "harness/uidriver/Poll.h"

namespace {
DeviceEmulatorConfig WithUniqueName(DeviceEmulatorConfig config) {
  config.name = UniqueDeviceName("update");
  return config;
}
}  // namespace

// config is declared before device, so device is built from the renamed config.
UpdateSession::UpdateSession(DeviceEmulatorConfig deviceConfig)
    : config(WithUniqueName(deviceConfig)), device(config) {
  folder.AddSampleLangIni();
  folder.AddDeviceLibrary();
  folder.AddInstaller();
  folder.SetEnvironment(kDeviceNameVariable, config.name);
}

void UpdateSession::AddFile(const std::string& name, const Bytes& bytes) {
  WriteBytes(folder.InCurrentFolder(name), bytes);
}

bool UpdateSession::Start(bool startDevice) {
  if (startDevice && !device.Start()) return false;
  if (!folder.Ready() || !app.Start(folder.Launch())) return false;
  dialog = app.WaitForMainDialog();
  if (!dialog) return false;
  // Devices that are absent or attach late skip the attached-status wait.
  if (startDevice && config.present && config.attachAfterMs == 0) {
    return WaitForText(kStatusLine, SampleText("1024"));
  }
  return true;
}

bool UpdateSession::RunUpdateUntil(size_t expectedBytes, DWORD timeoutMs) {
  dialog.Click(kUpdateButton);
  return device.WaitForTotalBytes(expectedBytes, timeoutMs);
}

bool UpdateSession::WaitForText(int id, const std::string& text, DWORD timeoutMs) const {
  // An absent control text never equals text, so polling continues until the timeout.
  return uidriver::WaitUntil([&] { return dialog.ControlText(id) == text; }, timeoutMs);
}
