#include "update/UpdateRun.h"

#include "device/DeviceLibrary.h"
#include "device/PipeTransfer.h"
#include "device/PresenceWatch.h"
#include "framework/WorkerThread.h"
#include "text/FixedText.h"
#include "text/LangKeys.h"
#include "update/AckListener.h"
#include "update/ImageSender.h"
#include "update/SharedState.h"
#include "update/UpdateFile.h"

namespace {
// The identification wait is a fixed amount of work on this thread, not a
// clock: 800 x 900 x 900 passes, during which the device must have replied.
constexpr DWORD kWaitOuterPasses = 800;
constexpr DWORD kWaitMiddlePasses = 900;
constexpr DWORD kWaitInnerPasses = 900;
// A told listener ends within milliseconds; this bound only keeps a broken
// one from hanging the dialog.
constexpr DWORD kListenerStopLimitMs = 10000;
constexpr DWORD kListenerExitCode = 1;

// The counter is volatile: without it an optimising compiler deletes the
// empty loop, the wait takes no time and every device looks silent.
void CountIdentificationWait() {
  for (volatile DWORD outer = 0; outer < kWaitOuterPasses; outer = outer + 1) {
    for (volatile DWORD middle = 0; middle < kWaitMiddlePasses; middle = middle + 1) {
      for (volatile DWORD inner = 0; inner < kWaitInnerPasses; inner = inner + 1) {
      }
    }
  }
}

// How a stage ended, for the observer's log.
constexpr char kSent[] = "sent";
constexpr char kSentThenClosed[] = "sent; then the dialog was closed";
constexpr char kSkippedAbsent[] = "skipped: no such file";
constexpr char kSkippedSendFlag[] = "skipped: send flag 0";
constexpr char kFailedUnreadable[] = "failed: too short or cannot be read (1023)";
constexpr char kFailedNotMarked[] = "failed: not an update file (1022)";
constexpr char kFailedNoPipe[] = "failed: the device or its library could not be reached";
constexpr char kFailedLoad[] = "failed: cannot be loaded (1023)";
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
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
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
  m_timerResolution.Begin();
  m_runReported = true;
  m_observer.RunStarted();
  const char* how = kRunNotStarted;
  if (IdentifyDevice()) {
    PrepareStages();
    bool endedEarly = false;
    for (int stage = 0; stage < kStageCount && !endedEarly; ++stage) {
      // Cleared before every stage, the first too: a flag left set by the
      // last image of a former run would end this stage's wait before its
      // sender has begun, and two senders would share one image.
      g_bStageDone = 0;
      const ULONGLONG startedMs = ::GetTickCount64();
      endedEarly = RunStage(stage) == StageEnd::kEndRun;
      ReportStage(stage, startedMs);
    }
    // A run that went through every stage is over, whether its last file was
    // sent or skipped: losing the device afterwards is no failed update.
    if (!endedEarly) m_state.updating = false;
    how = endedEarly ? kRunEndedEarly : kRunThroughEveryStage;
  }
  ReportRunEnd(how);
  m_timerResolution.End();
  m_phase = RunPhase::kIdle;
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
  m_observer.RunEnded(how);
}

bool UpdateRun::DeferClose() {
  if (m_phase != RunPhase::kSending && m_phase != RunPhase::kClosing) return false;
  m_phase = RunPhase::kClosing;
  // A device that has not taken the start command has nothing of the image:
  // the sender stops at once and nothing is left half-written.
  g_bStopBeforeImage = 1;
  return true;
}

void UpdateRun::ExitAfterFatalBox() {
  ReportRunEnd(kRunFatal);
  m_timerResolution.End();
  m_host.ExitProgram();
}

bool UpdateRun::IdentifyDevice() {
  UniqueHandle pipe = OpenPipeOut();
  if (!pipe) return false;

  // Each run identifies the device anew: a reply from an earlier run says
  // nothing of the device attached now.
  g_bDeviceAck = 0;
  {
    // The request's outcome is not examined; the reply tells.
    char request = kIdentificationRequest;
    PipeTransfer transfer;
    transfer.BoundedTransfer(pipe.get(), TransferDirection::kWrite, &request, sizeof request,
                             kIdentificationPollBudget);
  }
  pipe.reset();

  ResetListenerStop();
  UniqueHandle listener = AfxBeginThread(AckListenerThread, &m_host);
  CountIdentificationWait();
  // The flag is read only once the listener has ended.
  StopListener(listener.get());
  if (g_bDeviceAck) m_observer.DeviceIdentified(g_ackReply, sizeof g_ackReply);
  if (!g_bDeviceAck) {
    m_host.ShowBox(m_host.MessageText(lang::kBoxNotOurDevice), MB_ICONSTOP);
    ExitAfterFatalBox();
    return false;
  }
  return true;
}

UniqueHandle UpdateRun::OpenPipeOut() {
  if (!m_state.deviceReady) {
    ShowMessage(lang::kDeviceNotReady);
    return UniqueHandle();
  }
  bool loaded = false;
  UniqueHandle pipe(OpenPipeOnce(kPipeOut, loaded));
  if (!loaded) {
    ShowMessage(lang::kLibraryMissing);
  } else if (!pipe) {
    ShowMessage(lang::kDeviceNotReady);
  }
  return pipe;
}

void UpdateRun::PrepareStages() {
  m_phase = RunPhase::kStaging;
  FixedText folder;
  DWORD length = ::GetCurrentDirectoryA(kFixedTextSize, folder);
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
    m_stageOutcome = kFailedUnreadable;
    ShowMessage(lang::kUnreadableFile);
    return StageEnd::kEndRun;
  }
  if (check == HeaderCheck::kNotMarked) {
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
    m_stageOutcome = kFailedLoad;
    ShowMessage(lang::kUnreadableFile);
    return StageEnd::kEndRun;
  }
  m_stageOutcome = kFailedNoSender;
  UniqueHandle sender = StartSender(image, size, pipe);
  if (!sender) return StageEnd::kEndRun;
  // The stage line's text: why the session must not end now.
  m_observer.ImageStarted(m_host.MessageText(kUpdateStages[stage].statusKey));
  return AwaitSender(sender.get());
}

UniqueHandle UpdateRun::StartSender(UniqueHeapBlock& image, DWORD size, UniqueHandle& pipe) {
  g_pImage = static_cast<BYTE*>(image.get());
  g_nImageSize = size;
  g_nImageSent = 0;
  g_hPipeOut = pipe.get();
  g_bStageFailed = 0;
  g_bStopBeforeImage = 0;
  m_host.SetPresenceTimer(PresenceWatch::kAttachedPeriodMs);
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
  const bool closeRequested = m_phase == RunPhase::kClosing;
  m_phase = RunPhase::kStaging;
  ReportProgress();
  m_payloadSent = g_nImageSent;
  m_stageOutcome = g_bStageFailed   ? kFailedTransfer
                   : !g_bStageDone  ? kStoppedBeforeImage
                   : closeRequested ? kSentThenClosed
                                    : kSent;
  m_observer.ImageEnded(!g_bStageFailed);

  if (g_bStageFailed) m_host.ShowBox(m_host.MessageText(lang::kBoxDownloadFailed), MB_ICONSTOP);
  if (closeRequested) {
    m_host.CloseDialog();
  } else if (g_bStageFailed) {
    // The run ends here and the program goes on: the next click runs the
    // whole update anew, from the identification on.
    m_host.EnableUpdateButton();
  }
  return (g_bStageFailed || closeRequested) ? StageEnd::kEndRun : StageEnd::kSent;
}

void UpdateRun::PumpUntilStageEnds(HANDLE sender) {
  // The sender's calls on the dialog's controls complete only while this
  // thread dispatches messages; so do painting and the presence watch.
  // With nothing to dispatch it sleeps until a message arrives or the sender
  // ends, instead of spinning a core the sender and the device need.
  for (;;) {
    if (::WaitForSingleObject(sender, 0) == WAIT_OBJECT_0) return;
    MSG msg;
    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    } else {
      ::MsgWaitForMultipleObjectsEx(1, &sender, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    ReportProgress();
    if (g_bStageDone) return;
  }
}

void UpdateRun::ReportProgress() {
  const int position = m_host.ProgressPosition();
  if (position == m_shownPosition) return;
  m_shownPosition = position;
  m_observer.ProgressShown(position);
}

void UpdateRun::ShowMessage(const char* key) { m_host.ShowBox(m_host.MessageText(key), MB_OK); }
