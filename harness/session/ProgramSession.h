#pragma once
// The program in a folder of a test's own, started and shown, under a device
// name that only this session uses: its folder, its process and its main
// dialog. Nothing is put beside the program unless asked for. Without a
// device of that name (UpdateSession adds one) no device ever answers.
#include <string>

#include "harness/uidriver/AppFolder.h"
#include "harness/uidriver/AppProcess.h"
#include "harness/uidriver/DialogWindow.h"

class ProgramSession {
 public:
  // `programFolderName`: as AppFolder takes it. `deviceName`: the device the
  // program looks for; empty: a name of the session's own.
  explicit ProgramSession(uidriver::CurrentFolder current = uidriver::CurrentFolder::kProgramFolder,
                          const std::string& programFolderName = std::string(),
                          const std::string& deviceName = std::string());

  // Starts the program as `options` say and waits for its main dialog,
  // ending the one started before. False when a step failed; FailedStep()
  // then says which.
  bool Start(const uidriver::LaunchOptions& options);
  bool Start() { return Start(folder.Launch()); }
  const std::string& FailedStep() const { return m_failedStep; }

  // build/bin has a device library to put beside the program.
  static bool HasDeviceLibrary();

  uidriver::AppFolder folder;
  uidriver::AppProcess app;
  uidriver::DialogWindow dialog;

 protected:
  bool Fail(const std::string& step);

 private:
  std::string m_failedStep;
};

// For tests that need a quiet dialog: without the device library the program
// shows a message box at every probe.
constexpr char kNoDeviceLibrary[] =
    "build/bin has no ZumelUSB.dll; the program would show its \"unloaded\" box";
