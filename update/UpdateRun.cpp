#include "update/UpdateRun.h"

#include <cstring>

#include "base/FixedText.h"
#include "device/DeviceLibrary.h"
#include "device/PipeTransfer.h"
#include "device/PresenceTimer.h"
#include "framework/WorkerThread.h"
#include "text/LangKeys.h"
#include "text/Utf8Path.h"
#include "update/AckListener.h"
#include "update/ImageSender.h"
#include "update/SharedState.h"
#include "update/UpdateFile.h"

namespace {
// A told listener ends within milliseconds; this bound only keeps a broken
// one from hanging the dialog.
constexpr DWORD kListenerStopLimitMs = 10000;
constexpr DWORD kListenerExitCode = 1;

// How a stage ended, for the observer's log.
constexpr char kSent[] = "sent";
constexpr char kSentThenClosed[] = "sent; then the dialog was closed";
constexpr char kSkippedAbsent[] = "skipped: no such file";
constexpr char kSkippedSendFlag[] = "skipped: send flag 0";
constexpr char kFailedUnreadable[] = "failed: too short or cannot be read";
constexpr char kFailedNotMarked[] = "failed: not an update file";
constexpr char kFailedNoPipe[] = "failed: the device or its library could not be reached";
constexpr char kFailedLoad[] = "failed: cannot be loaded";
constexpr char kFailedNoSender[] = "failed: no thread for the sender";
constexpr char kFailedTransfer[] = "failed: the device did not take the image";
constexpr char kStoppedBeforeImage[] =
    "stopped: the dialog was closed before the device took the image";
// How a run ended.
constexpr char kRunThroughEveryStage[] = "went through every stage";
constexpr char kRunEndedEarly[] = "ended before the last stage";
constexpr char kRunNotStarted[] = "ended before the identification";
constexpr char kRunFatal[] = "the program ends";

constexpr double kMillisecondsPerSecond = 1000.0;

unsigned long long FileBytes(const char* path) {
  unsigned long long size = 0;
  return FileSizeUtf8(path, size) ? size : 0;
}

class NoObserver final : public RunObserver {};

void StopListener(HANDLE listener) {
  if (!listener) return;
  RequestListenerStop();
  if (::WaitForSingleObject(listener, kListenerStopLimitMs) != WAIT_OBJECT_0) {
    // Last resort only: a listener that ignores its stop is cut off.
    ::TerminateThread(listener, kListenerExitCode);
    ::WaitForSingleObject(listener, INFINITE);
  }
}
}  // namespace

RunObserver& RunObserver::Nobody() {
  static NoObserver nobody;
  return nobody;
}

UpdateRun::UpdateRun(UpdateRunHost& host, const UpdateRunState& state, RunObserver& observer)
    : m_host(host), m_state(state), m_observer(observer) {}

void UpdateRun::Run() {
  if (m_phase != RunPhase::kIdle) return;
  m_phase = RunPhase::kIdentifying;
  m_state.awaitingNextDevice = false;
  m_timerResolution.Begin();
  m_runReported = true;
  m_outcomeNoted = false;
  m_observer.RunStarted();
  const char* how = kRunNotStarted;
  if (IdentifyDevice()) {
    PrepareStages();
    bool endedEarly = false;
    bool anySent = false;
    for (int stage = 0; stage < kStageCount && !endedEarly; ++stage) {
      // Cleared before every stage, the first too: a flag left set by the
      // last image of a former run would end this stage's wait before its
      // sender has begun, and two senders would share one image.
      g_bStageDone.store(0, std::memory_order_relaxed);
      const ULONGLONG startedMs = ::GetTickCount64();
      const StageEnd end = RunStage(stage);
      endedEarly = end == StageEnd::kEndRun;
      anySent = anySent || end == StageEnd::kSent;
      ReportStage(stage, startedMs);
    }
    // A run that went through every stage is over, whether its last file was
    // sent or skipped: losing the device afterwards is no failed update.
    if (!endedEarly) {
      m_state.updating = false;
      NoteOutcome(anySent ? RunOutcome::kAllSent : RunOutcome::kNothingToSend);
      SayRunEnd(anySent);
    }
    how = endedEarly ? kRunEndedEarly : kRunThroughEveryStage;
    // The run ends here and the program goes on: the next click runs the
    // whole update anew, from the identification on, as each box's "try
    // again" says. A sender had disabled the button.
    if (endedEarly && !m_closeRequested) m_host.EnableUpdateButton();
  }
  ReportRunEnd(how);
  m_timerResolution.End();
  m_closeRequested = false;
  m_phase = RunPhase::kIdle;
}

void UpdateRun::SayRunEnd(bool anySent) {
  if (!anySent) {
    m_host.SetStageText(m_host.MessageText(lang::kNoUpdateFile));
    return;
  }
  m_host.SetStageText(m_host.MessageText(lang::kUpdateComplete));
  // The button stays disabled while this device stays attached: it has
  // everything. The watch gives it back once a device is attached anew.
  m_state.awaitingNextDevice = true;
}

void UpdateRun::ReportStage(int stage, ULONGLONG startedMs) {
  const char* path = m_state.stagePath[kUpdateStages[stage].pathSlot];
  const double seconds = (::GetTickCount64() - startedMs) / kMillisecondsPerSecond;
  m_observer.StageEnded(kUpdateStages[stage].fileName, FileBytes(path), m_stageOutcome,
                        m_payloadSent, seconds);
}

void UpdateRun::ReportRunEnd(const char* how) {
  if (!m_runReported) return;
  m_runReported = false;
  m_observer.RunConcluded(m_outcome);
  m_observer.RunEnded(how);
}

bool UpdateRun::DeferClose() {
  if (m_phase != RunPhase::kIdentifying && m_phase != RunPhase::kSending) return false;
  m_closeRequested = true;
  // A device that has not taken the start command has nothing of the image:
  // the sender stops at once and nothing is left half-written.
  g_bStopBeforeImage.store(1, std::memory_order_release);
  return true;
}

void UpdateRun::NoteOutcome(RunOutcome outcome) {
  if (m_outcomeNoted) return;
  m_outcomeNoted = true;
  m_outcome = outcome;
}

void UpdateRun::ExitAfterFatalBox() {
  // Unless the run said why first: the presence watch found the device gone.
  NoteOutcome(RunOutcome::kDeviceLost);
  // A bench goes on: the run under way ends by itself, as the device's
  // pipes have broken, and tells its end then.
  if (!m_host.FatalEndsProgram() && m_phase != RunPhase::kIdle) return;
  ReportRunEnd(kRunFatal);
  m_timerResolution.End();
  m_host.ExitProgram();
}

bool UpdateRun::IdentifyDevice() {
  // Each run identifies the device anew: a reply from an earlier run says
  // nothing of the device attached now.
  g_bDeviceAck.store(0, std::memory_order_relaxed);
  std::memset(g_ackReply, 0, sizeof g_ackReply);
  // Listening from before the request: the listener's open of "PIPE01"
  // overlaps this open of "PIPE00", and a device that answers at once is
  // heard at once. Without a device there is nothing to listen to.
  ResetListenerStop();
  UniqueHandle listener;
  if (m_state.deviceReady) {
    listener = AfxBeginThread(AckListenerThread, &m_host);
    if (!listener) {
      // Said, and no verdict on the device: it was never heard.
      NoteOutcome(RunOutcome::kTransferFailed);
      m_host.ShowBox(m_host.MessageText(lang::kBoxDownloadFailed), MB_ICONSTOP);
      return false;
    }
  }
  UniqueHandle pipe = OpenPipeOut(listener.get());
  if (!pipe) return false;
  {
    // The request's outcome is not examined; the reply tells. One byte may
    // be issued again: the device takes it whole or not at all.
    char request = kIdentificationRequest;
    PipeTransfer transfer;
    transfer.BoundedTransfer(pipe.get(), TransferDirection::kWrite, &request, sizeof request,
                             kIdentificationPollBudget);
  }
  pipe.reset();

  AwaitReply(listener.get());
  // The flag and the reply are read only once the listener has ended.
  StopListener(listener.get());
  if (m_closeRequested) {
    NoteOutcome(RunOutcome::kClosed);
    m_host.CloseDialog();
    return false;
  }
  if (!g_bDeviceAck.load(std::memory_order_acquire)) {
    NoteOutcome(RunOutcome::kNotIdentified);
    m_host.ShowBox(m_host.MessageText(lang::kBoxNotOurDevice), MB_ICONSTOP);
    ExitAfterFatalBox();
    return false;
  }
  m_observer.DeviceIdentified(g_ackReply, sizeof g_ackReply);
  return true;
}

void UpdateRun::AwaitReply(HANDLE listener) {
  // The dialog goes on painting and its timer ticking meanwhile; a click is
  // refused by the run's phase.
  const ULONGLONG end = ::GetTickCount64() + kIdentificationLimitMs;
  while (!m_closeRequested) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end || PumpOnce(listener, static_cast<DWORD>(end - now))) return;
  }
}

UniqueHandle UpdateRun::OpenPipeOut(HANDLE listener) {
  if (!m_state.deviceReady) {
    NoteOutcome(m_phase == RunPhase::kIdentifying ? RunOutcome::kNoDevice
                                                  : RunOutcome::kDeviceLost);
    ShowMessage(lang::kDeviceNotReady);
    return UniqueHandle();
  }
  bool loaded = false;
  UniqueHandle pipe(OpenPipeOnce(kPipeOut, loaded));
  // The run ends: nothing is to be heard any more.
  if (!pipe) StopListener(listener);
  if (!loaded) {
    NoteOutcome(RunOutcome::kLibraryMissing);
    ShowMessage(lang::kLibraryMissing);
  } else if (!pipe) {
    NoteOutcome(RunOutcome::kTransferFailed);
    ShowMessage(lang::kDeviceNotReady);
  }
  return pipe;
}

void UpdateRun::PrepareStages() {
  m_phase = RunPhase::kStaging;
  FixedText folder;
  DWORD length = m_host.UpdateFolder(folder);
  if (length == 0 || length >= kFixedTextSize) folder[0] = '\0';
  for (const UpdateStage& stage : kUpdateStages) {
    FixedText path;
    FormUpdateFilePath(folder, stage.fileName, path);
    m_state.stagePath[stage.pathSlot] = path;
  }
  ClearStageLines();
  m_host.UpdateControls();
  m_state.updating = true;
}

void UpdateRun::ClearStageLines() {
  m_host.ResetProgress();
  m_host.SetStageText("");
  m_host.ShowResult("");
}

UpdateRun::StageEnd UpdateRun::RunStage(int stage) {
  const UpdateStage& table = kUpdateStages[stage];
  m_payloadSent = 0;
  BYTE header[kHeaderCheckSize];
  m_state.stageFile[stage] = true;
  const HeaderCheck check = CheckUpdateHeader(m_state.stagePath[table.pathSlot], header);
  if (check == HeaderCheck::kAbsent) m_state.stageFile[stage] = false;
  if (!m_state.stageFile[stage]) {
    m_stageOutcome = kSkippedAbsent;
    return StageEnd::kSkipped;
  }
  if (check == HeaderCheck::kTooShort || check == HeaderCheck::kUnreadable) {
    NoteOutcome(RunOutcome::kBadFile);
    m_stageOutcome = kFailedUnreadable;
    ShowMessage(lang::kUnreadableFile);
    return StageEnd::kEndRun;
  }
  if (check == HeaderCheck::kNotMarked) {
    NoteOutcome(RunOutcome::kBadFile);
    m_stageOutcome = kFailedNotMarked;
    ShowMessage(lang::kNotUpdateFile);
    return StageEnd::kEndRun;
  }
  if (stage > 0) ClearStageLines();
  m_host.SetStageText(m_host.MessageText(table.statusKey));
  if (!SendFlagSet(header)) {
    m_stageOutcome = kSkippedSendFlag;
    return StageEnd::kSkipped;
  }
  return SendStageImage(stage, header);
}

UpdateRun::StageEnd UpdateRun::SendStageImage(int stage, const BYTE (&header)[kHeaderCheckSize]) {
  // A pipe that did not open would leave the sender retrying for nothing.
  m_stageOutcome = kFailedNoPipe;
  UniqueHandle pipe = OpenPipeOut();
  if (!pipe) return StageEnd::kEndRun;
  UniqueHeapBlock image;
  DWORD size = 0;
  // Said, not left silent: the stage line would go on showing the file as
  // being sent. Only the file that was checked is sent.
  if (!LoadUpdateImage(m_state.stagePath[kUpdateStages[stage].pathSlot], header, image, size)) {
    NoteOutcome(RunOutcome::kBadFile);
    m_stageOutcome = kFailedLoad;
    ShowMessage(lang::kUnreadableFile);
    return StageEnd::kEndRun;
  }
  m_stageOutcome = kFailedNoSender;
  UniqueHandle sender = StartSender(image, size, pipe);
  if (!sender) {
    NoteOutcome(RunOutcome::kTransferFailed);
    m_host.ShowBox(m_host.MessageText(lang::kBoxDownloadFailed), MB_ICONSTOP);
    return StageEnd::kEndRun;
  }
  // The stage line's text: why the session must not end now.
  m_observer.ImageStarted(m_host.MessageText(kUpdateStages[stage].statusKey));
  return AwaitSender(sender.get());
}

UniqueHandle UpdateRun::StartSender(UniqueHeapBlock& image, DWORD size, UniqueHandle& pipe) {
  g_pImage = static_cast<BYTE*>(image.get());
  g_nImageSize = size;
  g_nImageSent.store(0, std::memory_order_relaxed);
  g_hPipeOut = pipe.get();
  g_bStageFailed.store(0, std::memory_order_relaxed);
  g_bStopBeforeImage.store(0, std::memory_order_relaxed);
  m_host.SetPresenceTimer(presence::kAttachedPeriodMs);
  // Before the sender disables the button: a disabled button that keeps the
  // focus takes the dialog's keys with it.
  m_host.MoveFocusFromUpdateButton();
  UniqueHandle sender = AfxBeginThread(ImageSendThread, static_cast<SenderView*>(&m_host));
  if (!sender) {
    g_pImage = nullptr;
    g_hPipeOut = INVALID_HANDLE_VALUE;
    return sender;
  }
  // The sender owns the image and the pipe from here on and frees both.
  image.release();
  pipe.release();
  return sender;
}

UpdateRun::StageEnd UpdateRun::AwaitSender(HANDLE sender) {
  m_phase = RunPhase::kSending;
  m_shownPosition = m_host.ProgressPosition();
  PumpUntilStageEnds(sender);
  m_phase = RunPhase::kStaging;
  ReportProgress();
  // The sender has ended or set its done flag, its last store: what it left
  // is ordered before either.
  const bool done = g_bStageDone.load(std::memory_order_acquire) != 0;
  const bool failed = g_bStageFailed.load(std::memory_order_acquire) != 0;
  m_payloadSent = g_nImageSent.load(std::memory_order_relaxed);
  m_stageOutcome = failed             ? kFailedTransfer
                   : !done            ? kStoppedBeforeImage
                   : m_closeRequested ? kSentThenClosed
                                      : kSent;
  m_observer.ImageEnded(!failed);

  if (failed) {
    // A write fails at once when the device has gone as well as when only
    // its pipe broke: a device that has gone is the watch's to tell, and
    // the program ends there.
    m_host.ProbeDeviceNow();
    NoteOutcome(RunOutcome::kTransferFailed);
    m_host.ShowBox(m_host.MessageText(lang::kBoxDownloadFailed), MB_ICONSTOP);
  }
  if (m_closeRequested) {
    NoteOutcome(RunOutcome::kClosed);
    m_host.CloseDialog();
  }
  return (failed || m_closeRequested) ? StageEnd::kEndRun : StageEnd::kSent;
}

bool UpdateRun::PumpOnce(HANDLE worker, DWORD waitMs) {
  if (::WaitForSingleObject(worker, 0) == WAIT_OBJECT_0) return true;
  MSG msg;
  // The wide calls, as the dialog's own loop makes them: its windows are
  // wide ones.
  if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Escape, Enter and Tab work during a run as at any other time.
    if (!m_host.HandleDialogMessage(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  } else {
    ::MsgWaitForMultipleObjectsEx(1, &worker, waitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return false;
}

void UpdateRun::PumpUntilStageEnds(HANDLE sender) {
  // The sender's calls on the dialog's controls complete only while this
  // thread dispatches messages; so do painting and the presence watch.
  for (;;) {
    if (PumpOnce(sender, INFINITE)) return;
    ReportProgress();
    if (g_bStageDone.load(std::memory_order_acquire)) return;
  }
}

void UpdateRun::ReportProgress() {
  const int position = m_host.ProgressPosition();
  if (position == m_shownPosition) return;
  m_shownPosition = position;
  m_observer.ProgressShown(position);
}

void UpdateRun::ShowMessage(const char* key) { m_host.ShowBox(m_host.MessageText(key), MB_OK); }
