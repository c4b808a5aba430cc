/*
 * Turns a run's end into one event: the exit code from the end table gives the event id and, with
 * the end, the type; its meaning and the folder are the texts.
 */
#include "records/RunEvents.h"

#include "framework/WideText.h"

namespace {
// The message's inserts: %1 the outcome, %2 the folder.
constexpr WORD kTextCount = 2;
}  // namespace

void WindowsEventLog::Write(WORD type, DWORD eventId, const std::wstring* texts, WORD count) {
  // Tried again on every write while registration keeps failing.
  if (!m_source) m_source.reset(::RegisterEventSourceW(nullptr, kSourceName));
  // No log service, or not allowed: the run's end is in the run log anyway.
  if (!m_source) return;
  const wchar_t* strings[kTextCount] = {};
  // Extra texts are ignored, so strings is never overrun.
  if (count > kTextCount) count = kTextCount;
  for (WORD i = 0; i < count; ++i) strings[i] = texts[i].c_str();
  ::ReportEventW(m_source.get(), type, 0, eventId, nullptr, count, 0, strings, nullptr);
}

void WriteRunEvent(EventSink& sink, const RunRecord& record) {
  WriteEndEvent(sink, record.end, record.folder);
}

void WriteEndEvent(EventSink& sink, RunEnd end, const std::string& folder) {
  const ExitCode code = EndRowOf(end).exitCode;
  const std::wstring texts[kTextCount] = {CWideText(ExitCodeMeaning(code)).c_str(),
                                          CWideText(folder.c_str()).c_str()};
  WORD type = EVENTLOG_ERROR_TYPE;
  if (end == RunEnd::kComplete) type = EVENTLOG_INFORMATION_TYPE;
  // Checked last, so a complete run whose code means nothing to send is a warning, not
  // information.
  if (code == ExitCode::kNothingToSend) type = EVENTLOG_WARNING_TYPE;
  sink.Write(type, static_cast<DWORD>(code), texts, kTextCount);
}
