#pragma once
// Each run's end as an event in the Windows event log ("Application", source
// "Quelvo"): the event id is the run's exit code, the text the outcome and
// the update folder, put into the program's own message table (made from
// the end table's exit codes by cmake/RunEventMessages.cmake) by the event
// viewer. The Windows Installer package registers the source; without it
// the viewer still shows the two texts. The sink is the seam: a test hands
// one that records.
#include <windows.h>

#include <string>

#include "base/UniqueResource.h"
#include "records/RunRecord.h"

// Where events go.
class EventSink {
 public:
  // `type`: EVENTLOG_INFORMATION_TYPE, EVENTLOG_ERROR_TYPE...; `texts` go
  // into the message's %1, %2... in order.
  virtual void Write(WORD type, DWORD eventId, const std::wstring* texts, WORD count) = 0;

 protected:
  ~EventSink() = default;
};

struct EventSourceTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Release(Type h) { ::DeregisterEventSource(h); }
};
using UniqueEventSource = UniqueResource<EventSourceTraits>;

// The system's event log, opened at the first event and kept open.
class WindowsEventLog final : public EventSink {
 public:
  static constexpr wchar_t kSourceName[] = L"Quelvo";

  void Write(WORD type, DWORD eventId, const std::wstring* texts, WORD count) override;

 private:
  UniqueEventSource m_source;
};

// Writes the run's end to `sink`: information when every file went out,
// an error otherwise.
void WriteRunEvent(EventSink& sink, const RunRecord& record);
// Writes `end` (its exit code and meaning) with the update `folder` to `sink`.
void WriteEndEvent(EventSink& sink, RunEnd end, const std::string& folder);
