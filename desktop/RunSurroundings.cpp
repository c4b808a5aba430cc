/*
 * Implements the run observer: each callback writes the run log and fills the run's record.
 * RunStarted and RunEnded take and give back the keep-awake hold, and ImageStarted and ImageEnded
 * do the same for the session-end block. RunEnded completes the record and sends it through
 * TellRunEnd to the report, the event sink and the console, then clears the running flag.
 */
#include "desktop/RunSurroundings.h"

#include "QuelvoVersion.h"
#include "update/ImageSender.h"
#include "update/RunEnd.h"

void RunSurroundings::BoxShown(const char* text) {
  // Texts of boxes shown between runs are not logged.
  if (m_running) m_log.MessageShown(text);
}

void RunSurroundings::RunStarted() {
  m_running = true;
  m_failed = false;
  m_keepAwake.Begin();
  m_taskbar.Clear();
  m_log.RunStarted(QUELVO_VERSION_STRING);
  // The record is reset before it is filled, so nothing of the previous run remains; its folder is
  // the one last given to SetUpdateFolder.
  m_record = RunRecord();
  m_record.version = QUELVO_VERSION_STRING;
  m_record.started = IsoLocalTimeNow();
  m_record.folder = m_folder;
}

void RunSurroundings::PowerChecked(const char* words) {
  m_log.PowerChecked(words);
  m_record.power = words;
}

void RunSurroundings::ChecksumsChecked(bool listUsed, const char* words) {
  m_log.ChecksumsChecked(words);
  m_record.checksumListUsed = listUsed;
  m_record.checksums = words;
}

void RunSurroundings::DeviceIdentified(const unsigned char* reply, size_t size, unsigned replyMs) {
  m_log.DeviceReplied(reply, size, replyMs);
  m_record.reply.assign(reply, reply + size);
}

void RunSurroundings::ImageStarted(const char* stageText) {
  m_sessionEnd.Begin(m_window, stageText);
  m_taskbar.Show(0, static_cast<int>(kProgressUnits));
}

void RunSurroundings::ProgressShown(int position) {
  m_taskbar.Show(position, static_cast<int>(kProgressUnits));
}

void RunSurroundings::ImageEnded(bool whole) {
  m_sessionEnd.End();
  if (!whole) {
    m_failed = true;
    m_taskbar.ShowError();
  }
}

void RunSurroundings::StageEnded(const char* fileName, unsigned long long fileBytes, RunEnd end,
                                 unsigned long long payloadSent, double seconds,
                                 const ImageTaken* image) {
  const char* words = EndRowOf(end).logWords;
  m_log.StageEnded(fileName, fileBytes, words, payloadSent, seconds);
  StageRecord stage;
  stage.fileName = fileName;
  stage.fileBytes = fileBytes;
  stage.outcome = words;
  stage.bytesTaken = payloadSent;
  stage.seconds = seconds;
  stage.imageRead = image != nullptr;
  if (image) stage.image = *image;
  m_record.stages.push_back(stage);
}

LogFileRefusal RunSurroundings::OpenReport(const std::string& path) {
  const LogFileRefusal refusal = m_report.Open(path);
  if (refusal == LogFileRefusal::kNone) m_reportPath = path;
  return refusal;
}

void RunSurroundings::TellRunEnd() {
  m_record.ended = IsoLocalTimeNow();
  // With no report path nothing is written, and that counts as written. Only a failed Append to an
  // opened report calls TellReportLost, after the event and the console line.
  const bool reportWritten = m_reportPath.empty() || m_report.Append(m_record);
  WriteRunEvent(*m_events, m_record);
  SayOnConsole("Quelvo: run ended with exit code " + std::to_string(m_record.exitCode) + ", " +
               m_record.outcomeText + " (" + m_record.folder + ")" +
               (m_record.checksums.empty() ? "" : "; checksum list: " + m_record.checksums));
  if (!reportWritten) TellReportLost();
}

void RunSurroundings::TellReportLost() {
  m_reportLost = true;
  const EndRow& row = EndRowOf(RunEnd::kReportUnwritable);
  m_log.ReportNotWritten(m_reportPath.c_str(), row.logWords);
  WriteEndEvent(*m_events, RunEnd::kReportUnwritable, m_folder);
  SayOnConsole("Quelvo: the report line could not be written to " + m_reportPath + "; " +
               row.logWords);
}

void RunSurroundings::AnnounceCompletion() const {
  // Someone who looked away hears it, and finds the window by its button.
  ::MessageBeep(MB_OK);
  // The beep sounds in every case. Flashing is skipped without a window or when it is already in
  // front; FLASHW_TIMERNOFG keeps the button flashing until the window comes forward.
  if (!m_window || ::GetForegroundWindow() == m_window) return;
  FLASHWINFO flash = {};
  flash.cbSize = sizeof flash;
  flash.hwnd = m_window;
  flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
  ::FlashWindowEx(&flash);
}

void RunSurroundings::RunEnded(RunEnd end) {
  m_end = end;
  const EndRow& row = EndRowOf(end);
  m_record.end = end;
  m_record.exitCode = static_cast<int>(row.exitCode);
  m_record.outcomeText = ExitCodeMeaning(row.exitCode);
  m_log.RunEnded(row.logWords);
  TellRunEnd();
  if (end == RunEnd::kComplete) AnnounceCompletion();
  // A partial image leaves the button in the error state set by ImageEnded. Ending the session-end
  // block here also gives it back when a run ends between ImageStarted and ImageEnded.
  if (!m_failed) m_taskbar.Clear();
  m_sessionEnd.End();
  m_keepAwake.End();
  m_running = false;
}
