#pragma once
// One program under test beside its own emulated device: a private copy of
// Quelvo.exe with the sample lang.ini, the device library and the installer
// stand-in, a current folder for the update files, and a device that only
// this program reaches. A test makes one per case; the bench makes one and
// starts the program again for every run.
#include <optional>
#include <string>

#include "emulator/DeviceEmulator.h"
#include "harness/session/ProgramSession.h"
#include "harness/support/Bytes.h"
#include "update/UpdateStages.h"

constexpr DWORD kRunTimeoutMs = 60000;
// Stages by their place in the run, as kUpdateStages lists them.
constexpr int kFirstStage = 0;
constexpr int kSecondStage = 1;
constexpr int kLastStage = kStageCount - 1;

struct StartHow {
  bool startDevice = true;
  // Wait until the status line says the device is attached and the device
  // has been probed; only where the device is there from the start.
  bool waitAttached = true;
  // Empty: the session's own current folder.
  std::string currentFolder;
};

// The session's device: a base that comes before the program's, so that the
// device is there before the program starts and ends after it.
struct SessionDevice {
  explicit SessionDevice(const DeviceEmulatorConfig& deviceConfig);

  DeviceEmulatorConfig config;
  DeviceEmulator device;
};

class UpdateSession : public SessionDevice, public ProgramSession {
 public:
  // `programFolderName`: as AppFolder takes it.
  explicit UpdateSession(DeviceEmulatorConfig config = DeviceEmulatorConfig(),
                         const std::string& programFolderName = std::string());

  // Writes an update file into the program's current folder, by name or as
  // the file of a stage (an index into kUpdateStages).
  void AddFile(const std::string& name, const Bytes& bytes);
  void AddStageFile(int stage, const Bytes& bytes);
  std::string StageFilePath(int stage) const;

  // Starts the device (unless told not to) and the program, ending the one
  // started before, and waits for the dialog. False when a step failed;
  // FailedStep() then says which.
  bool Start(const StartHow& how = StartHow());

  bool ClickUpdate() const;
  // Clicks the update button and waits until the run has sent
  // `expectedBytes` bytes in all ("!" included).
  bool RunUpdateUntil(size_t expectedBytes, DWORD timeoutMs = kRunTimeoutMs);

  std::optional<std::string> Text(int id) const { return dialog.ControlText(id); }
  bool WaitForText(int id, const std::string& text, DWORD timeoutMs = kRunTimeoutMs) const;
  // What the program shows for a "message" key, from its own lang.ini.
  std::string LangText(const char* key) const;
};
