#pragma once
// An update without a person (/auto): the dialog shows itself as always, the
// update starts as soon as the presence watch finds the device, and the
// dialog closes after the run with an exit code. No box is shown meanwhile:
// the dialog writes each box's text to the log and the result line instead.
// The exit code is the exit code of the end table's row (update/RunEnd.h)
// that the run's observer heard, or of what ended the wait before any run.
#include <windows.h>

#include <optional>
#include <string>

#include "app/RunSurroundings.h"
#include "update/RunEnd.h"

class UnattendedRun {
 public:
  // What the dialog does after a probe.
  enum class Step { kGoOn, kStartRun, kClose };

  UnattendedRun(RunSurroundings& surroundings, const bool& deviceReady)
      : m_surroundings(surroundings), m_deviceReady(deviceReady) {}
  UnattendedRun(const UnattendedRun&) = delete;
  UnattendedRun& operator=(const UnattendedRun&) = delete;

  // Before the dialog opens; without it the dialog is the one a person uses.
  // `timeoutSeconds`: the run's own limit, 0 for none.
  void Enable(unsigned waitSeconds, unsigned timeoutSeconds) {
    m_waitSeconds = waitSeconds;
    m_timeoutSeconds = timeoutSeconds;
    m_phase = Phase::kEnabled;
  }
  bool Active() const { return m_phase != Phase::kOff; }
  // The run's time limit in milliseconds, 0 for none.
  UINT RunLimitMs() const;

  // As the dialog opens: the wait for the device begins. `folder` holds the
  // update files.
  void Begin(const std::string& folder);
  // After each probe of the presence watch, the first included.
  Step AfterProbe();
  // The exit code, logged once; 0 without /auto.
  int Conclude();

 private:
  enum class Phase { kOff, kEnabled, kWaiting, kRunning, kEnded };

  Step EndWith(RunEnd end);

  RunSurroundings& m_surroundings;
  const bool& m_deviceReady;
  Phase m_phase = Phase::kOff;
  unsigned m_waitSeconds = 0;
  unsigned m_timeoutSeconds = 0;
  ULONGLONG m_deadlineMs = 0;
  std::string m_folder;
  // Set when the program ends before or without a run's verdict.
  std::optional<RunEnd> m_end;
  std::optional<int> m_concluded;
};
