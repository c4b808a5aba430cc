#pragma once
// An update without a person (/auto): the dialog shows itself as always, the
// update starts as soon as the presence watch finds the device, and the
// dialog closes after the run with an exit code (app/ExitCode.h). No box is
// shown meanwhile: the dialog writes each box's text to the log and the
// result line instead. The exit code comes from the run's outcome as its
// observer heard it, or from what ended the wait before any run.
#include <windows.h>

#include <optional>
#include <string>

#include "app/ExitCode.h"
#include "app/RunSurroundings.h"

class UnattendedRun {
 public:
  // What the dialog does after a probe.
  enum class Step { kGoOn, kStartRun, kClose };

  UnattendedRun(RunSurroundings& surroundings, const bool& deviceReady)
      : m_surroundings(surroundings), m_deviceReady(deviceReady) {}
  UnattendedRun(const UnattendedRun&) = delete;
  UnattendedRun& operator=(const UnattendedRun&) = delete;

  // Before the dialog opens; without it the dialog is the one a person uses.
  void Enable(unsigned waitSeconds) {
    m_waitSeconds = waitSeconds;
    m_phase = Phase::kEnabled;
  }
  bool Active() const { return m_phase != Phase::kOff; }

  // As the dialog opens: the wait for the device begins. `folder` holds the
  // update files.
  void Begin(const char* folder);
  // After each probe of the presence watch, the first included.
  Step AfterProbe();
  // The exit code, logged once; 0 without /auto.
  int Conclude();

 private:
  enum class Phase { kOff, kEnabled, kWaiting, kRunning, kEnded };

  bool AnyUpdateFile() const;
  Step EndWith(ExitCode code);

  RunSurroundings& m_surroundings;
  const bool& m_deviceReady;
  Phase m_phase = Phase::kOff;
  unsigned m_waitSeconds = 0;
  ULONGLONG m_deadlineMs = 0;
  std::string m_folder;
  // Set when the program ends before or without a run's outcome.
  std::optional<ExitCode> m_code;
  std::optional<int> m_concluded;
};
