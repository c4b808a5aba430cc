#pragma once
// The world around an update run, as the program tells it: the system stays
// awake from the click until the run ends, the session is not ended while an
// image is on its way, the taskbar button follows the bar (and shows the
// error after a failed stage), and the run log keeps what happened, the text
// of every box shown during a run included. None of it changes what the
// device receives; where the platform has no taskbar or the log cannot be
// written, the rest goes on.
#include <windows.h>

#include <optional>
#include <utility>

#include "app/KeepAwake.h"
#include "app/SessionEndBlock.h"
#include "app/TaskbarProgress.h"
#include "update/RunLog.h"
#include "update/RunObserver.h"

class RunSurroundings : public RunObserver {
 public:
  explicit RunSurroundings(RunLog log) : m_log(std::move(log)) {}
  RunSurroundings(const RunSurroundings&) = delete;
  RunSurroundings& operator=(const RunSurroundings&) = delete;

  // The window whose taskbar button and shutdown reason these are.
  void SetWindow(HWND window) { m_window = window; }
  // On the shell's "TaskbarButtonCreated".
  void TaskbarButtonCreated() { m_taskbar.Attach(m_window); }
  // The answer to WM_QUERYENDSESSION.
  bool SessionMayEnd() const { return !m_sessionEnd.Held(); }
  // Every box the dialog shows; logged while a run is under way.
  void BoxShown(const char* text);
  // The log itself, for what the program tells it beyond a run.
  RunLog& Log() { return m_log; }
  // Why the last run ended; empty before any run has ended.
  std::optional<RunOutcome> LastOutcome() const { return m_outcome; }

  void RunStarted() override;
  void DeviceIdentified(const unsigned char* reply, size_t size) override;
  void ImageStarted(const char* stageText) override;
  void ProgressShown(int position) override;
  void ImageEnded(bool whole) override;
  void StageEnded(const char* fileName, unsigned long long fileBytes, const char* outcome,
                  unsigned long long payloadSent, double seconds) override;
  void RunConcluded(RunOutcome outcome) override { m_outcome = outcome; }
  void RunEnded(const char* how) override;

 private:
  // A complete update: the default sound, and the taskbar button flashes
  // while the window is not in front.
  void AnnounceCompletion() const;

  RunLog m_log;
  KeepAwake m_keepAwake;
  SessionEndBlock m_sessionEnd;
  TaskbarProgress m_taskbar;
  HWND m_window = nullptr;
  bool m_running = false;
  // A failed stage leaves the button in its error state past the run's end.
  bool m_failed = false;
  std::optional<RunOutcome> m_outcome;
};
