#include "unattended/UnattendedSteps.h"

#include "device/PresenceTimer.h"
#include "unattended/BenchTally.h"

namespace {
// Beside the presence watch's timer (presence::kTimerId).
// Ticks once when an unattended run's time limit passes.
constexpr UINT_PTR kRunLimitTimerId = 2;
// Ticks once when an image still in flight after a console close is cut.
constexpr UINT_PTR kConsoleCloseTimerId = 3;
static_assert(kRunLimitTimerId != presence::kTimerId && kConsoleCloseTimerId != presence::kTimerId,
              "each timer of the dialog has its own id");
}  // namespace

UnattendedSteps::UnattendedSteps(UnattendedHost& host, RunSurroundings& surroundings,
                                 const bool& deviceReady, bool& updating, UpdateRun& run)
    : m_host(host),
      m_surroundings(surroundings),
      m_updating(updating),
      m_run(run),
      m_unattended(surroundings, deviceReady) {}

void UnattendedSteps::Enable(const CommandLine& line, ParentConsole& console) {
  if (!line.unattended) return;
  m_unattended.Enable(line.waitSeconds, line.timeoutSeconds, line.repeat, line.deviceCount);
  // Taken over before the console is attached, so that no break ends the
  // process; from the dialog's start on they come to it.
  m_consoleBreak.Begin();
  console.Prepare();
  m_surroundings.TellConsole(console);
}

void UnattendedSteps::Begin(HWND dialog, int tallyLineId, const std::string& folder) {
  m_dialog = dialog;
  m_tallyLineId = tallyLineId;
  m_consoleBreak.SendTo(dialog);
  m_unattended.Begin(folder);
  if (!m_unattended.Repeats()) return;
  ShowTally();
  m_run.KeepImagesWarm();
}

void UnattendedSteps::AfterProbe() {
  switch (m_unattended.AfterProbe()) {
    case UnattendedRun::Step::kGoOn:
      break;
    case UnattendedRun::Step::kStartRun:
      // Posted, so that the run does not go on inside the watch's tick.
      ::PostMessageA(m_dialog, kStartMessage, 0, 0);
      break;
    case UnattendedRun::Step::kClose:
      m_host.Close(IDCANCEL);
      break;
  }
}

void UnattendedSteps::OnStart() {
  if (const UINT limitMs = m_unattended.RunLimitMs()) {
    ::SetTimer(m_dialog, kRunLimitTimerId, limitMs, nullptr);
  }
  m_host.RunUpdate();
  ::KillTimer(m_dialog, kRunLimitTimerId);
  const UnattendedRun::Step next = m_unattended.AfterRun();
  if (m_unattended.Repeats()) ShowTally();
  if (next == UnattendedRun::Step::kClose) {
    m_run.ReleaseImages();
    m_host.Close(IDOK);
    return;
  }
  // The next device starts afresh: losing this one now fails no update.
  m_updating = false;
}

void UnattendedSteps::OnConsoleBreak(WPARAM event) {
  m_surroundings.Log().ConsoleBreak(ConsoleBreak::NameOf(event));
  // A closed console takes the process with it within seconds: an image
  // still in flight by then is cut, so that the run's end is recorded.
  if (event == CTRL_CLOSE_EVENT) {
    ::SetTimer(m_dialog, kConsoleCloseTimerId, ConsoleBreak::kCloseCutMs, nullptr);
  }
  m_host.AskToClose();
}

bool UnattendedSteps::OnTimer(UINT_PTR id) {
  if (id != kRunLimitTimerId && id != kConsoleCloseTimerId) return false;
  ::KillTimer(m_dialog, id);
  // The run ends the dialog itself once its sender has stopped.
  const bool ending = id == kRunLimitTimerId ? m_run.EndForTimeLimit() : m_run.EndForConsoleClose();
  if (!ending) m_host.Close(IDCANCEL);
  return true;
}

int UnattendedSteps::ExitCode() {
  const int code = m_unattended.Conclude();
  m_consoleBreak.ProgramEnded();
  return code;
}

void UnattendedSteps::ShowTally() {
  BenchTally::Show(m_dialog, m_tallyLineId, m_unattended.Updated(), m_unattended.Failed());
}
