/*
 * Starts an emulated device under a name of its own, then the program in a separate folder with
 * lang.ini, the device library and the installer beside it. Start can wait until the dialog shows
 * the device as attached and the device has seen a probe. Tests then click Update and wait on the
 * device's byte count or on a control's text.
 */
#include "harness/session/UpdateSession.h"

#include "app/resource.h"
#include "harness/session/LangTexts.h"
#include "harness/support/TestFiles.h"
#include "harness/uidriver/Poll.h"
#include "text/LangKeys.h"
#include "text/LangText.h"
#include "update/UpdateStages.h"

namespace {
// The first probe comes 100 ms after the dialog opens; this bound only keeps
// a broken start from holding a test for good.
constexpr DWORD kAttachTimeoutMs = 20000;

// A fresh name for each session, so concurrent tests never reach each other's device.
DeviceEmulatorConfig WithUniqueName(DeviceEmulatorConfig config) {
  config.name = UniqueDeviceName("update");
  return config;
}
}  // namespace

// The ProgramSession base reads config.name, so SessionDevice must be the earlier base, and config
// must come before device.
SessionDevice::SessionDevice(const DeviceEmulatorConfig& deviceConfig)
    : config(WithUniqueName(deviceConfig)), device(config) {}

UpdateSession::UpdateSession(DeviceEmulatorConfig deviceConfig,
                             const std::string& programFolderName)
    : SessionDevice(deviceConfig),
      ProgramSession(uidriver::CurrentFolder::kSeparateFolder, programFolderName, config.name) {
  // With the device library beside it, the program does not show its "unloaded" box at each probe.
  folder.AddSampleLangIni();
  folder.AddDeviceLibrary();
  folder.AddInstaller();
}

void UpdateSession::AddFile(const std::string& name, const Bytes& bytes) {
  // Names resolve against the program's current folder, which is separate from its program folder
  // here.
  WriteBytes(folder.InCurrentFolder(name), bytes);
}

void UpdateSession::AddStageFile(int stage, const Bytes& bytes) {
  AddFile(kUpdateStages[stage].fileName, bytes);
}

std::string UpdateSession::StageFilePath(int stage) const {
  return folder.InCurrentFolder(kUpdateStages[stage].fileName);
}

bool UpdateSession::Start(const StartHow& how) {
  // The device starts before the program, so the first probe can already find it.
  if (how.startDevice && !device.Start()) return Fail("the emulated device did not start");
  uidriver::LaunchOptions options = folder.Launch();
  if (!how.currentFolder.empty()) options.currentFolder = how.currentFolder;
  if (!ProgramSession::Start(options)) return false;
  // Returns without waiting when the caller did not ask to wait, or when no device is present to
  // attach.
  if (!how.waitAttached || !device.IsPresent()) return true;
  // The expected text comes from the session's own lang.ini, so a translated text still matches.
  if (!WaitForText(IDC_DEVICE_STATUS, LangText(lang::kDeviceAttached), kAttachTimeoutMs)) {
    return Fail("the device never showed as attached");
  }
  // An empty status text (no lang.ini) tells nothing: the device must have
  // been probed as well.
  if (!device.WaitForOpenCount(DevicePipe::kPresence, 1, kAttachTimeoutMs)) {
    return Fail("the device was never probed");
  }
  return true;
}

bool UpdateSession::ClickUpdate() const { return dialog.Click(IDC_UPDATE_BUTTON); }

bool UpdateSession::RunUpdateUntil(size_t expectedBytes, DWORD timeoutMs) {
  ClickUpdate();
  // True only once the device has taken `expectedBytes` in all within the timeout.
  return device.WaitForTotalBytes(expectedBytes, timeoutMs);
}

bool UpdateSession::WaitForText(int id, const std::string& text, DWORD timeoutMs) const {
  // Polls the control's text until it equals `text` or the time runs out.
  return uidriver::WaitUntil([&] { return dialog.ControlText(id) == text; }, timeoutMs);
}

std::string UpdateSession::LangText(const char* key) const {
  // The same lang.ini that the constructor put beside the program.
  return LangIniText(folder.InProgramFolder(kLangFileName), lang::kSectionMessage, key);
}
