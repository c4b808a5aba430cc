#pragma once
// The dialog's side of an update without a person (UnattendedRun): the
// update started by a posted message once a probe finds the device, each
// run's time limit, the starter's console's breaks taken as a close, and a
// bench's tally. The dialog hands it the messages and timers named here;
// without /auto none of them ever comes.
#include <windows.h>

#include <string>

#include "desktop/RunSurroundings.h"
#include "records/ParentConsole.h"
#include "unattended/CommandLine.h"
#include "unattended/ConsoleBreak.h"
#include "unattended/UnattendedRun.h"
#include "update/UpdateRun.h"

// What the steps ask of the dialog.
class UnattendedHost {
 public:
  // Runs the update from the update folder, as the update button does.
  virtual void RunUpdate() = 0;
  // A close request, as the Cancel button makes it: the run in flight
  // decides when the dialog ends.
  virtual void AskToClose() = 0;
  // Ends the dialog now with `result`.
  virtual void Close(INT_PTR result) = 0;

 protected:
  ~UnattendedHost() = default;
};

class UnattendedSteps {
 public:
  // Posted to start the update without a click. The dialog's other own
  // messages: WM_APP + 1 (its banner), ConsoleBreak::kMessage.
  static constexpr UINT kStartMessage = WM_APP;

  // `updating` is the dialog's flag that a lost device fails the run;
  // `run` the dialog's update run.
  UnattendedSteps(UnattendedHost& host, RunSurroundings& surroundings, const bool& deviceReady,
                  bool& updating, UpdateRun& run);
  UnattendedSteps(const UnattendedSteps&) = delete;
  UnattendedSteps& operator=(const UnattendedSteps&) = delete;

  // Before the dialog opens: /auto and its options from `line`, the
  // console a script started the program from taken over. Nothing without
  // /auto.
  void Enable(const CommandLine& line, ParentConsole& console);
  bool Active() const { return m_unattended.Active(); }
  bool Repeats() const { return m_unattended.Repeats(); }

  // As the dialog opens: the wait for the device begins; `tallyLineId` is
  // the line that shows a bench's tally, `folder` holds the update files.
  void Begin(HWND dialog, int tallyLineId, const std::string& folder);
  // After each probe of the presence watch, the first included.
  void AfterProbe();
  // kStartMessage: one run, then the bench's next step.
  void OnStart();
  // ConsoleBreak::kMessage, the event its wParam.
  void OnConsoleBreak(WPARAM event);
  // True for a timer set here, which it has handled.
  bool OnTimer(UINT_PTR id);

  // The exit code, logged once; 0 without /auto.
  int Conclude() { return m_unattended.Conclude(); }
  // After the dialog: the exit code, and a console close held back lets
  // the process go.
  int ExitCode();

 private:
  void ShowTally();

  UnattendedHost& m_host;
  RunSurroundings& m_surroundings;
  bool& m_updating;
  UpdateRun& m_run;
  UnattendedRun m_unattended;
  ConsoleBreak m_consoleBreak;
  HWND m_dialog = nullptr;
  int m_tallyLineId = 0;
};
