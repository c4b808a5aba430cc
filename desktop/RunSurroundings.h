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
#include <string>
#include <utility>

#include "desktop/KeepAwake.h"
#include "desktop/SessionEndBlock.h"
#include "desktop/TaskbarProgress.h"
#include "records/ParentConsole.h"
#include "records/RunEvents.h"
#include "records/RunRecord.h"
#include "records/RunReport.h"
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
  std::optional<RunEnd> LastEnd() const { return m_end; }
  // What the last run did, complete once it has ended.
  const RunRecord& LastRun() const { return m_record; }

  // The folder the next run reads its files from (UTF-8), for its record.
  void SetUpdateFolder(const char* folder) { m_folder = folder; }
  // Each run's line goes to this report file; kNone when it is open, else
  // why it is refused.
  LogFileRefusal OpenReport(const std::string& path);
  // A run's report line could not be written whole: said on the console, in
  // the log and the event log when it happened. No bench goes on without
  // its record.
  bool ReportLost() const { return m_reportLost; }
  // The report's file calls go here instead (a test's failing writes).
  void UseReportCalls(ReportFileCalls& calls) { m_report.UseCalls(calls); }
  // Each run's end also goes to the starter's console (unattended runs).
  void TellConsole(ParentConsole& console) { m_console = &console; }
  // A line for that console, when there is one.
  void SayOnConsole(const std::string& line) {
    if (m_console) m_console->WriteLine(line);
  }
  // Lines for that console dropped so far: nobody read them.
  unsigned ConsoleLinesDropped() const { return m_console ? m_console->Dropped() : 0; }
  // Events go here instead of the system's event log (a test's recorder).
  void UseEventSink(EventSink& sink) { m_events = &sink; }

  void RunStarted() override;
  void PowerChecked(const char* words) override;
  void ChecksumsChecked(bool listUsed, const char* words) override;
  void DeviceIdentified(const unsigned char* reply, size_t size, unsigned replyMs) override;
  void ImageStarted(const char* stageText) override;
  void ProgressShown(int position) override;
  void ImageEnded(bool whole) override;
  void StageEnded(const char* fileName, unsigned long long fileBytes, RunEnd end,
                  unsigned long long payloadSent, double seconds, const ImageTaken* image) override;
  void EndTextShown(const char* text) override { m_log.EndTextShown(text); }
  void RunEnded(RunEnd end) override;

 private:
  // A complete update: the default sound, and the taskbar button flashes
  // while the window is not in front.
  void AnnounceCompletion() const;

  // The run's record is complete: to the report, the event log, the console.
  void TellRunEnd();
  void TellReportLost();

  RunLog m_log;
  RunRecord m_record;
  std::string m_folder;
  RunReport m_report;
  std::string m_reportPath;
  bool m_reportLost = false;
  WindowsEventLog m_systemEvents;
  EventSink* m_events = &m_systemEvents;
  ParentConsole* m_console = nullptr;
  KeepAwake m_keepAwake;
  SessionEndBlock m_sessionEnd;
  TaskbarProgress m_taskbar;
  HWND m_window = nullptr;
  bool m_running = false;
  // A failed stage leaves the button in its error state past the run's end.
  bool m_failed = false;
  std::optional<RunEnd> m_end;
};
