#pragma once
// An update without a person (/auto): the dialog shows itself as always, the
// update starts as soon as the presence watch finds the device, and the
// dialog closes after the run with an exit code. No box is shown meanwhile:
// the dialog writes each box's text to the log and the result line instead.
// The exit code is the exit code of the end table's row (update/RunEnd.h)
// that the run's observer heard, or of what ended the wait before any run.
//
// A bench (/repeat) goes on after each run: it waits for that device to go
// and the next to be attached, and updates it, until the dialog is closed
// or /count devices have been run. Only the first device's wait is bounded
// by /wait; then the bench waits for its operator. The exit code is then 0
// when every device was updated, else the code of the first that was not.
// A run that is closed or passes its time limit ends the bench with it. A
// run whose /report line could not be written ends it too, and the exit
// code says so before any device's.
#include <windows.h>

#include <optional>
#include <string>

#include "desktop/RunSurroundings.h"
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
  // `timeoutSeconds`: each run's own limit, 0 for none; `deviceCount` 0: no
  // end but a close.
  void Enable(unsigned waitSeconds, unsigned timeoutSeconds, bool repeat = false,
              unsigned deviceCount = 0) {
    m_waitSeconds = waitSeconds;
    m_timeoutSeconds = timeoutSeconds;
    m_repeat = repeat;
    m_deviceCount = deviceCount;
    m_phase = Phase::kEnabled;
  }
  bool Active() const { return m_phase != Phase::kOff; }
  bool Repeats() const { return m_repeat; }
  // The run's time limit in milliseconds, 0 for none.
  UINT RunLimitMs() const;

  // As the dialog opens: the wait for the device begins. `folder` holds the
  // update files.
  void Begin(const std::string& folder);
  // After each probe of the presence watch, the first included.
  Step AfterProbe();
  // After each run: kGoOn waits for the next device, kClose ends.
  Step AfterRun();
  // Devices updated, and devices whose run did not send every file.
  unsigned Updated() const { return m_updated; }
  unsigned Failed() const { return m_failed; }
  // The exit code, logged once; 0 without /auto.
  int Conclude();

 private:
  // kDeparting: a bench waits for the device of its last run to go.
  enum class Phase { kOff, kEnabled, kWaiting, kRunning, kDeparting, kEnded };

  Step EndWith(RunEnd end);

  RunSurroundings& m_surroundings;
  const bool& m_deviceReady;
  Phase m_phase = Phase::kOff;
  unsigned m_waitSeconds = 0;
  unsigned m_timeoutSeconds = 0;
  bool m_repeat = false;
  unsigned m_deviceCount = 0;
  unsigned m_updated = 0;
  unsigned m_failed = 0;
  // The end of the first device that was not updated.
  std::optional<RunEnd> m_firstFailure;
  ULONGLONG m_deadlineMs = 0;
  std::string m_folder;
  // Set when the program ends before or without a run's verdict.
  std::optional<RunEnd> m_end;
  std::optional<int> m_concluded;
};
