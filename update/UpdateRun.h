#pragma once
// The update run, started by the update button: identifies the device, then
// runs the stages of update/UpdateStages.h in order. Each stage checks its
// file's header and hands the image to the image sender, while this thread
// goes on dispatching the dialog's messages. One run at a time; a close
// during a send waits for the image in flight, or ends the run at once while
// the device has not taken its start command.
#include <windows.h>

#include "base/UniqueResource.h"
#include "device/TimerResolution.h"
#include "framework/AfxString.h"
#include "update/RunObserver.h"
#include "update/UpdateFile.h"
#include "update/UpdateRunHost.h"
#include "update/UpdateStages.h"

// The identification request, written alone on "PIPE00"; the device answers
// on "PIPE01" (update/AckListener.h).
constexpr char kIdentificationRequest = '!';
constexpr DWORD kIdentificationPollBudget = 1000;
// How long the run waits for the device's reply, by the clock: long enough
// for a slow library or a busy bus, short enough that a silent device is
// called so soon. A device that answers at once is not kept waiting.
constexpr DWORD kIdentificationLimitMs = 3000;

// The dialog's state the run works on; the dialog keeps it by name.
struct UpdateRunState {
  const bool& deviceReady;            // set by the presence watch
  bool& updating;                     // read by the presence watch's unplug rule
  bool& awaitingNextDevice;           // set after a complete run (PresenceFlags)
  bool (&stageFile)[kStageCount];     // the stage's file is there
  CString (&stagePath)[kStageCount];  // indexed by UpdateStage::pathSlot
};

class UpdateRun {
 public:
  // `observer` hears of the run beyond the dialog (keep-awake, session end,
  // taskbar, log).
  UpdateRun(UpdateRunHost& host, const UpdateRunState& state,
            RunObserver& observer = RunObserver::Nobody());
  UpdateRun(const UpdateRun&) = delete;
  UpdateRun& operator=(const UpdateRun&) = delete;

  // The update button. A click while a run is under way, dispatched by the
  // run's own message pump or by one of its boxes, starts nothing.
  void Run();
  // A close of the dialog (Cancel, Escape, the close box). True while the
  // device is being identified or a sender works: the run ends the dialog
  // once the listener has stopped, once the image has gone out or its stage
  // failed, or as soon as the sender has stopped when the device had not
  // taken the start command; the caller does not close now.
  bool DeferClose();
  // After a fatal box: gives the timer resolution back, which ExitProcess
  // would not, then ends the program; during a run on a host whose fatal
  // ends do not end the program, only notes why the run is to end.
  void ExitAfterFatalBox();

  // For the tests: no system call tells a process which timer periods it asked for.
  bool HoldsTimerResolution() const { return m_timerResolution.Held(); }

 private:
  // Where a run is. A click is taken only in kIdle; a close is deferred in
  // kIdentifying and kSending.
  enum class RunPhase { kIdle, kIdentifying, kStaging, kSending };
  enum class StageEnd { kSkipped, kSent, kEndRun };

  bool IdentifyDevice();
  // Dispatches the dialog's messages until the listener has ended (the reply
  // came), kIdentificationLimitMs have passed or a close was asked for.
  void AwaitReply(HANDLE listener);
  // "PIPE00" of the device the watch found; empty once `listener`, if any,
  // has been stopped and the reason it could not be opened has been shown.
  UniqueHandle OpenPipeOut(HANDLE listener = nullptr);
  void PrepareStages();
  void ClearStageLines();
  StageEnd RunStage(int stage);
  StageEnd SendStageImage(int stage, const BYTE (&header)[kHeaderCheckSize]);
  // Hands the image and the pipe to a new sender, which frees both.
  UniqueHandle StartSender(UniqueHeapBlock& image, DWORD size, UniqueHandle& pipe);
  StageEnd AwaitSender(HANDLE sender);
  void PumpUntilStageEnds(HANDLE sender);
  // Dispatches one waiting message of this thread as the dialog's own loop
  // would, or sleeps until one arrives, `worker` ends or `waitMs` pass,
  // instead of spinning a core the worker and the device need. True once
  // `worker` has ended.
  bool PumpOnce(HANDLE worker, DWORD waitMs);
  // Says on the stage line how a run through every stage ended.
  void SayRunEnd(bool anySent);
  // Tells the observer the bar's position when it has changed.
  void ReportProgress();
  void ShowMessage(const char* key);
  void ReportStage(int stage, ULONGLONG startedMs);
  // Once per run, whichever way it ends first.
  void ReportRunEnd(const char* how);
  // Keeps the first reason of a run to end, told with its end.
  void NoteOutcome(RunOutcome outcome);

  UpdateRunHost& m_host;
  UpdateRunState m_state;
  RunObserver& m_observer;
  RunPhase m_phase = RunPhase::kIdle;
  // A close came while the run could not end at once (DeferClose).
  bool m_closeRequested = false;
  // What the observer has been told of the run and of its current stage.
  bool m_runReported = false;
  bool m_outcomeNoted = false;
  RunOutcome m_outcome = RunOutcome::kClosed;
  const char* m_stageOutcome = nullptr;
  unsigned long long m_payloadSent = 0;
  int m_shownPosition = 0;
  // Held for the whole run, so that its polls one millisecond apart are.
  TimerResolution m_timerResolution;
};
