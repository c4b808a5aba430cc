#include "update/UpdateRun.h"

#include <cstring>
#include <string>

#include "base/FixedText.h"
#include "device/DeviceLibrary.h"
#include "device/PipeTransfer.h"
#include "device/PresenceTimer.h"
#include "files/Utf8Path.h"
#include "framework/WorkerThread.h"
#include "text/LangKeys.h"
#include "update/Identification.h"
#include "update/ImageSender.h"
#include "update/SharedState.h"
#include "update/UpdateFile.h"

namespace {
constexpr double kMillisecondsPerSecond = 1000.0;

unsigned long long FileBytes(const char* path) {
  unsigned long long size = 0;
  return FileSizeUtf8(path, size) ? size : 0;
}

class NoObserver final : public RunObserver {};

}  // namespace

RunObserver& RunObserver::Nobody() {
  static NoObserver nobody;
  return nobody;
}

UpdateRun::UpdateRun(UpdateRunHost& host, const UpdateRunState& state, RunObserver& observer)
    : m_host(host), m_state(state), m_observer(observer), m_pump(host) {}

void UpdateRun::Run() {
  if (m_phase != RunPhase::kIdle) return;
  m_phase = RunPhase::kIdentifying;
  m_state.awaitingNextDevice = false;
  m_timerResolution.Begin();
  m_runReported = true;
  m_endNoted = false;
  m_closeEnd = RunEnd::kClosed;
  g_bStopNow.store(0, std::memory_order_relaxed);
  m_observer.RunStarted();
  const RunPlan plan = FixPlan();
  // The first image is read while the release is checked and the device is
  // identified: on a checked release its read and hash run beside the
  // check's own. A run that ends at a gate lets it go.
  ReadAhead(0);
  const bool gatesPassed = PowerAllows() && ReleaseChecked(plan);
  if (gatesPassed) m_library.Load(DeviceLibrary::kOpenFile);
  if (gatesPassed && IdentifyDevice()) {
    PrepareStages();
    bool endedEarly = false;
    bool anySent = false;
    bool anyMarkedNotToSend = false;
    for (int stage = 0; stage < kStageCount && !endedEarly; ++stage) {
      // The time limit passed while no message was dispatched, in a box.
      if (m_closeRequested) {
        NoteEnd(m_closeEnd);
        m_host.CloseDialog();
        endedEarly = true;
        break;
      }
      // Cleared before every stage, the first too: a flag left set by the
      // last image of a former run would end this stage's wait before its
      // sender has begun, and two senders would share one image.
      g_bStageDone.store(0, std::memory_order_relaxed);
      const ULONGLONG startedMs = ::GetTickCount64();
      const StageEnd end = RunStage(stage);
      endedEarly = end == StageEnd::kEndRun;
      anySent = anySent || end == StageEnd::kSent;
      anyMarkedNotToSend = anyMarkedNotToSend || m_stageEnd == RunEnd::kStageSkippedSendFlag;
      ReportStage(stage, startedMs);
    }
    // A run that went through every stage is over: every planned file
    // reached the device or was marked not to be sent. Losing the device
    // afterwards is no failed update.
    if (!endedEarly) {
      m_state.updating = false;
      EndWith(anySent              ? RunEnd::kComplete
              : anyMarkedNotToSend ? RunEnd::kNothingMarkedToSend
                                   : RunEnd::kNoUpdateFile);
      // The button stays disabled while this device stays attached: it has
      // everything. The watch gives it back once a device is attached anew.
      if (anySent) m_state.awaitingNextDevice = true;
    }
    // The run ends here and the program goes on: the next click runs the
    // whole update anew, from the identification on, as each box's "try
    // again" says. A sender had disabled the button.
    if (endedEarly && !m_closeRequested) m_host.EnableUpdateButton();
  }
  m_preload.Abandon();
  if (!m_keepImagesWarm) m_blocks.Release();
  m_library.Free();
  ReportRunEnd();
  m_timerResolution.End();
  m_closeRequested = false;
  m_phase = RunPhase::kIdle;
}

void UpdateRun::ReportStage(int stage, ULONGLONG startedMs) {
  const char* path = StagePath(stage);
  const double seconds = (::GetTickCount64() - startedMs) / kMillisecondsPerSecond;
  const unsigned long long fileBytes = m_imageTaken ? m_image.stamp.size : FileBytes(path);
  m_observer.StageEnded(kUpdateStages[stage].fileName, fileBytes, m_stageEnd, m_payloadSent,
                        seconds, m_imageTaken ? &m_image : nullptr);
}

void UpdateRun::ReportRunEnd() {
  if (!m_runReported) return;
  m_runReported = false;
  m_observer.RunEnded(m_end);
}

bool UpdateRun::DeferClose() {
  if (m_phase != RunPhase::kIdentifying && m_phase != RunPhase::kLoading &&
      m_phase != RunPhase::kSending) {
    return false;
  }
  m_closeRequested = true;
  // A device that has not taken the start command has nothing of the image:
  // the sender stops at once and nothing is left half-written.
  g_bStopBeforeImage.store(1, std::memory_order_release);
  return true;
}

bool UpdateRun::CutShort(RunEnd end) {
  if (m_phase == RunPhase::kIdle) return false;
  NoteEnd(end);
  m_closeEnd = end;
  m_closeRequested = true;
  g_bStopBeforeImage.store(1, std::memory_order_release);
  g_bStopNow.store(1, std::memory_order_release);
  return true;
}

void UpdateRun::NoteEnd(RunEnd end) {
  if (m_endNoted) return;
  m_endNoted = true;
  m_end = end;
}

void UpdateRun::EndWith(RunEnd end, const std::string& subject) {
  NoteEnd(end);
  m_stageEnd = end;
  // The folder the run looked in.
  if (end == RunEnd::kNoUpdateFile) {
    ShowEnd(end, static_cast<const char*>(m_strFolder));
  } else {
    ShowEnd(end, subject);
  }
}

void UpdateRun::ShowEnd(RunEnd end, const std::string& subject) {
  const EndRow& row = EndRowOf(end);
  std::string text = row.textKey ? m_host.MessageText(row.textKey) : "";
  // What the end names follows on a line of its own, never inside the text:
  // a path is no format.
  if (!subject.empty()) {
    text += '\n';
    text += subject;
  }
  switch (row.shown) {
    case EndShown::kStageLine:
    case EndShown::kResultLine: {
      if (row.shown == EndShown::kStageLine) {
        m_host.SetStageText(text.c_str());
      } else {
        m_host.ShowResult(text.c_str());
      }
      m_observer.EndTextShown(text.c_str());
      break;
    }
    case EndShown::kBox:
    case EndShown::kStopBox:
      m_host.ShowBox(text.c_str(), BoxTypeOf(row.shown));
      break;
    case EndShown::kNothing:
    case EndShown::kUsageBox:
      break;
  }
}

void UpdateRun::ExitAfterFatalBox() {
  // Unless the run said why first: the presence watch found the device gone.
  NoteEnd(RunEnd::kDeviceLost);
  // A bench goes on: the run under way ends by itself, as the device's
  // pipes have broken, and tells its end then.
  if (!m_host.FatalEndsProgram() && m_phase != RunPhase::kIdle) return;
  ReportRunEnd();
  m_timerResolution.End();
  m_host.ExitProgram();
}

bool UpdateRun::PowerAllows() {
  const PowerReading reading = m_host.ReadPower();
  const std::string words = PowerWords(reading);
  if (!BatteryAsks(reading)) {
    m_observer.PowerChecked(words.c_str());
    return true;
  }
  if (m_host.BatteryAllowed()) {
    m_observer.PowerChecked((words + "; goes on (/allow-battery)").c_str());
    return true;
  }
  // Each text copied before the next lookup: the host has one text buffer.
  std::string question = m_host.MessageText(lang::kBatteryQuestion);
  question += "\n\n";
  question += m_host.MessageText(lang::kBatteryLevel);
  question += reading.percent == PowerReading::kUnknownPercent
                  ? std::string(" ?")
                  : " " + std::to_string(reading.percent) + " %";
  if (reading.saver) {
    question += '\n';
    question += m_host.MessageText(lang::kBatterySaver);
  }
  const bool goOn = m_host.AskToGoOn(question.c_str());
  m_observer.PowerChecked((words + (goOn ? "; the user went on" : "; not started")).c_str());
  if (!goOn) EndWith(RunEnd::kOnBattery);
  return goOn;
}

bool UpdateRun::ReleaseChecked(const RunPlan& plan) {
  const std::string folder = static_cast<const char*>(m_strFolder);
  const ReleaseCheck::Outcome outcome =
      m_release.CheckWhilePumping(m_host.Checksums(), folder, plan, m_pump, m_closeRequested);
  if (outcome == ReleaseCheck::Outcome::kStopped) {
    // Closed or out of time before the check ended: no verdict to record,
    // and the device has heard nothing.
    NoteEnd(m_closeEnd);
    m_host.CloseDialog();
    return false;
  }
  m_observer.ChecksumsChecked(m_release.ListUsed(), m_release.Words().c_str());
  const bool passed = outcome == ReleaseCheck::Outcome::kPassed;
  if (!passed) EndWith(m_release.End(), m_release.Subject());
  return passed;
}

bool UpdateRun::IdentifyDevice() {
  UniqueHandle pipe = OpenPipeOut();
  if (!pipe) return false;
  Identification identification(m_pump, m_closeRequested, g_listenerCalls);
  switch (identification.Run(std::move(pipe))) {
    case Identification::Verdict::kIdentified:
      m_observer.DeviceIdentified(identification.Reply(), Identification::kReplySize,
                                  identification.ReplyMs());
      return true;
    case Identification::Verdict::kNotOurDevice:
      EndWith(RunEnd::kNotIdentified);
      ExitAfterFatalBox();
      return false;
    case Identification::Verdict::kNoReply:
      EndWith(RunEnd::kNoReply);
      if (m_closeRequested) m_host.CloseDialog();
      return false;
    case Identification::Verdict::kNoThread:
      // Said, and no verdict on the device: it was never heard.
      EndWith(RunEnd::kNoWorkerThread);
      return false;
    case Identification::Verdict::kClosed:
      break;
  }
  NoteEnd(m_closeEnd);
  m_host.CloseDialog();
  return false;
}

UniqueHandle UpdateRun::OpenPipeOut() {
  if (!m_state.deviceReady) {
    EndWith(m_phase == RunPhase::kIdentifying ? RunEnd::kNoDevice : RunEnd::kDeviceGone);
    return UniqueHandle();
  }
  // Loaded at the run's start; tried again here, where its absence is told.
  if (!m_library.Loaded() && !m_library.Load(DeviceLibrary::kOpenFile)) {
    EndWith(RunEnd::kLibraryMissing);
    return UniqueHandle();
  }
  UniqueHandle pipe(m_library.OpenFile(kPipeOut));
  if (!pipe) EndWith(RunEnd::kPipeNotOpened);
  return pipe;
}

RunPlan UpdateRun::FixPlan() {
  std::string folder;
  if (!m_host.UpdateFolder(folder)) folder.clear();
  m_strFolder = folder.c_str();
  // The dialog's members hold the plan; the run reads it back from them.
  const RunPlan plan = RunPlan::Fix(folder);
  for (int stage = 0; stage < kStageCount; ++stage) {
    m_state.stagePath[kUpdateStages[stage].pathSlot] = plan.stages[stage].path.c_str();
    m_state.stageFile[stage] = plan.stages[stage].present;
  }
  return plan;
}

void UpdateRun::ReadAhead(int stage) {
  for (; stage < kStageCount; ++stage) {
    if (!m_state.stageFile[stage]) continue;
    m_preload.Start(StagePath(stage), m_blocks.ForNext());
    return;
  }
}

void UpdateRun::ReadFirstImageAhead() {
  if (m_phase != RunPhase::kIdle) return;
  std::string folder;
  if (!m_host.UpdateFolder(folder)) return;
  // The run fixes its own plan as it starts; a read of another file than
  // its first is let go then.
  const RunPlan plan = RunPlan::Fix(folder);
  for (const PlannedStage& stage : plan.stages) {
    if (!stage.present) continue;
    m_preload.Start(stage.path.c_str(), m_blocks.ForNext());
    return;
  }
}

void UpdateRun::ReleaseImages() {
  if (m_phase != RunPhase::kIdle) return;
  m_preload.Abandon();
  m_blocks.Release();
}

bool UpdateRun::FinishReadAhead(int stage) {
  m_phase = RunPhase::kLoading;
  const bool finished = m_preload.Finish(StagePath(stage), m_pump, m_closeRequested);
  m_phase = RunPhase::kStaging;
  if (finished) return true;
  // Nothing of this stage's image has gone out.
  NoteEnd(m_closeEnd);
  m_stageEnd = m_closeEnd;
  m_host.CloseDialog();
  return false;
}

bool UpdateRun::TakeImage(int stage, const BYTE (&header)[kHeaderCheckSize], DWORD& size) {
  const char* path = StagePath(stage);
  ImageBlock& block = m_blocks.ForNext();
  const bool readAhead = m_preload.Take(path, block, header, size, m_image);
  // Said, not left silent: the stage line would go on showing the file as
  // being sent. Only the file that was checked is sent.
  if (!readAhead && !LoadUpdateImage(path, header, block, size, m_image)) {
    EndWith(RunEnd::kFileNotLoaded);
    return false;
  }
  // What goes out must still be what the checksum list was checked against:
  // a file changed since ends the run before its start command, and the
  // report names no hash for an image that never went out.
  const std::string* listed = m_release.DigestOf(stage);
  if (listed && !m_image.HashIs(*listed)) {
    EndWith(RunEnd::kChangedSinceCheck, kUpdateStages[stage].fileName);
    return false;
  }
  m_blocks.Taken();
  m_imageTaken = true;
  return true;
}

void UpdateRun::PrepareStages() {
  m_phase = RunPhase::kStaging;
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
  m_imageTaken = false;
  if (!m_state.stageFile[stage]) {
    m_stageEnd = RunEnd::kStageSkippedAbsent;
    return StageEnd::kSkipped;
  }
  if (!FinishReadAhead(stage)) return StageEnd::kEndRun;
  BYTE header[kHeaderCheckSize];
  switch (CheckUpdateHeader(StagePath(stage), header)) {
    case HeaderCheck::kAbsent:
      // In the plan: a folder that went away or a file renamed is no file
      // that was never there.
      EndWith(RunEnd::kPlannedFileGone);
      return StageEnd::kEndRun;
    case HeaderCheck::kTooShort:
    case HeaderCheck::kUnreadable:
      EndWith(RunEnd::kFileUnreadable);
      return StageEnd::kEndRun;
    case HeaderCheck::kNotMarked:
      EndWith(RunEnd::kNotUpdateFile);
      return StageEnd::kEndRun;
    case HeaderCheck::kReadable:
      break;
  }
  if (stage > 0) ClearStageLines();
  m_host.SetStageText(m_host.MessageText(table.statusKey));
  if (!SendFlagSet(header)) {
    m_stageEnd = RunEnd::kStageSkippedSendFlag;
    ReadAhead(stage + 1);
    return StageEnd::kSkipped;
  }
  return SendStageImage(stage, header);
}

UpdateRun::StageEnd UpdateRun::SendStageImage(int stage, const BYTE (&header)[kHeaderCheckSize]) {
  // A pipe that did not open would leave the sender retrying for nothing.
  UniqueHandle pipe = OpenPipeOut();
  if (!pipe) return StageEnd::kEndRun;
  DWORD size = 0;
  if (!TakeImage(stage, header, size)) return StageEnd::kEndRun;
  UniqueHandle sender = StartSender(size, pipe);
  if (!sender) {
    EndWith(RunEnd::kNoWorkerThread);
    return StageEnd::kEndRun;
  }
  // The stage line's text: why the session must not end now.
  m_observer.ImageStarted(m_host.MessageText(kUpdateStages[stage].statusKey));
  ReadAhead(stage + 1);
  return AwaitSender(sender.get());
}

UniqueHandle UpdateRun::StartSender(DWORD size, UniqueHandle& pipe) {
  g_pImage = m_blocks.Sending().Data();
  g_nImageSize = size;
  g_bImageLeftInUse.store(0, std::memory_order_relaxed);
  g_nImageSent.store(0, std::memory_order_relaxed);
  g_hPipeOut = pipe.get();
  g_bStageFailed.store(0, std::memory_order_relaxed);
  g_bStopBeforeImage.store(m_closeRequested ? 1 : 0, std::memory_order_relaxed);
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
  // The sender owns the pipe from here on and closes it.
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
  if (g_bImageLeftInUse.load(std::memory_order_relaxed)) m_blocks.Sending().LeaveToSystem();
  m_observer.ImageEnded(done || (!failed && m_closeRequested));

  if (done) {
    m_stageEnd = RunEnd::kStageSent;
    if (!m_closeRequested) return StageEnd::kSent;
    NoteEnd(m_closeEnd);
    m_host.CloseDialog();
    return StageEnd::kEndRun;
  }
  if (!failed && m_closeRequested) {
    // Stopped as asked: before the start command was taken, or by the time
    // limit inside the image.
    NoteEnd(m_closeEnd);
    m_stageEnd = m_closeEnd;
    m_host.CloseDialog();
    return StageEnd::kEndRun;
  }
  // A write fails at once when the device has gone as well as when only its
  // pipe broke: a device that has gone is the watch's to tell, and the
  // program ends there. A sender that ended with neither flag and was not
  // told to stop has not sent its image either.
  m_host.ProbeDeviceNow();
  EndWith(failed ? RunEnd::kTransferFailed : RunEnd::kSenderUnfinished);
  if (m_closeRequested) m_host.CloseDialog();
  return StageEnd::kEndRun;
}

void UpdateRun::PumpUntilStageEnds(HANDLE sender) {
  // The sender's calls on the dialog's controls complete only while this
  // thread dispatches messages; so do painting and the presence watch.
  for (;;) {
    if (m_pump.PumpOnce(sender, INFINITE)) return;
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
