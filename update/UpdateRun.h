#pragma once
// The update run, started by the update button: identifies the device, then
// runs the stages of update/UpdateStages.h in order. Each stage checks its
// file's header and hands the image to the image sender, while this thread
// goes on dispatching the dialog's messages. One run at a time; a close
// during a send waits for the image in flight, or ends the run at once while
// the device has not taken its start command.
#include <windows.h>

#include "base/UniqueResource.h"
#include "device/DeviceLibrary.h"
#include "device/TimerResolution.h"
#include "framework/AfxString.h"
#include "framework/MessagePump.h"
#include "update/ImageBlocks.h"
#include "update/ImagePreload.h"
#include "update/ReleaseCheck.h"
#include "update/RunEnd.h"
#include "update/RunObserver.h"
#include "update/RunPlan.h"
#include "update/UpdateFile.h"
#include "update/UpdateRunHost.h"
#include "update/UpdateStages.h"

// The dialog's state the run works on; the dialog keeps it by name.
struct UpdateRunState {
  const bool& deviceReady;   // set by the presence watch
  bool& updating;            // read by the presence watch's unplug rule
  bool& awaitingNextDevice;  // set after a complete run (PresenceFlags)
  // The run's plan: the stage's file was there when the run began, and its
  // full path.
  bool (&stageFile)[kStageCount];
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
  // The whole run's time limit passed: the run ends as a close does, and the
  // write in flight is cancelled, even inside an image; the device keeps
  // what it took. False when no run is under way.
  bool EndForTimeLimit() { return CutShort(RunEnd::kTimeLimit); }
  // The console the program was started from was closed, and the system
  // ends the process soon: as the time limit, with its own end.
  bool EndForConsoleClose() { return CutShort(RunEnd::kConsoleClosed); }
  // After a fatal box: gives the timer resolution back, which ExitProcess
  // would not, then ends the program; during a run on a host whose fatal
  // ends do not end the program, only notes why the run is to end.
  void ExitAfterFatalBox();

  // While no run is under way and the device is there: reads the first
  // image of the update folder ahead, so that a click finds it in memory
  // (its stamp and header are checked then, as for every image read ahead).
  void ReadFirstImageAhead();
  // A bench keeps its image blocks warm from device to device
  // (update/ImageBlocks.h); otherwise they are released as each run ends.
  void KeepImagesWarm() { m_keepImagesWarm = true; }
  // While no run is under way: lets go of a read ahead and releases the
  // image blocks.
  void ReleaseImages();

  // For the tests: no system call tells a process which timer periods it asked for.
  bool HoldsTimerResolution() const { return m_timerResolution.Held(); }

 private:
  // Where a run is. A click is taken only in kIdle; a close is deferred in
  // kIdentifying, kLoading (waiting for an image read ahead) and kSending.
  enum class RunPhase { kIdle, kIdentifying, kStaging, kLoading, kSending };
  enum class StageEnd { kSkipped, kSent, kEndRun };

  // The run ends as `end` says (update/RunEnd.h): the first reason is kept,
  // the stage ends with it and the user is shown its text.
  // `subject`, when given, follows the row's text on a line of its own:
  // the file or folder it names, never inside the text.
  void EndWith(RunEnd end, const std::string& subject = std::string());
  void ShowEnd(RunEnd end, const std::string& subject);
  // Ends the run as a close does, with `end`, and cancels the write in
  // flight; false when no run is under way.
  bool CutShort(RunEnd end);
  // Keeps the first reason of a run to end, told with its end.
  void NoteEnd(RunEnd end);

  // The PC's power: on a low battery the user is asked first (update/PowerGate.h);
  // false when the run ends.
  bool PowerAllows();
  // The release against its checksum list, before the device hears
  // anything; false when the run ends.
  bool ReleaseChecked(const RunPlan& plan);
  // The handshake (update/Identification.h); false when the run ends.
  bool IdentifyDevice();
  // "PIPE00" of the device the watch found; empty once the reason it could
  // not be opened has been shown.
  UniqueHandle OpenPipeOut();
  // The folder and the plan, fixed as the run starts into the dialog's
  // stage flags and paths; the plan itself goes to the release check only.
  RunPlan FixPlan();
  // The path of `stage`'s file in the plan.
  const char* StagePath(int stage) const {
    return m_state.stagePath[kUpdateStages[stage].pathSlot];
  }
  void PrepareStages();
  // Reads ahead the file of the first stage from `stage` on that has one.
  void ReadAhead(int stage);
  // Waits for a read ahead of `stage`'s file to end; false when a close
  // or the time limit came first, and the run ends.
  bool FinishReadAhead(int stage);
  // The checked image of `stage`: read ahead, or read now. False when the
  // run ends, its reason shown.
  bool TakeImage(int stage, const BYTE (&header)[kHeaderCheckSize], DWORD& size);
  void ClearStageLines();
  StageEnd RunStage(int stage);
  StageEnd SendStageImage(int stage, const BYTE (&header)[kHeaderCheckSize]);
  // Hands the image taken last and the pipe to a new sender, which closes
  // the pipe.
  UniqueHandle StartSender(DWORD size, UniqueHandle& pipe);
  StageEnd AwaitSender(HANDLE sender);
  void PumpUntilStageEnds(HANDLE sender);
  // Tells the observer the bar's position when it has changed.
  void ReportProgress();
  void ReportStage(int stage, ULONGLONG startedMs);
  // Once per run, whichever way it ends first.
  void ReportRunEnd();

  UpdateRunHost& m_host;
  UpdateRunState m_state;
  RunObserver& m_observer;
  MessagePump m_pump;
  RunPhase m_phase = RunPhase::kIdle;
  // A close or the time limit came while the run could not end at once.
  bool m_closeRequested = false;
  // What the observer has been told of the run and of its current stage.
  bool m_runReported = false;
  bool m_endNoted = false;
  RunEnd m_end = RunEnd::kClosed;
  RunEnd m_stageEnd = RunEnd::kStageSkippedAbsent;
  // How a close that came while the run could not end at once ends it.
  RunEnd m_closeEnd = RunEnd::kClosed;
  // Declared before the read ahead, which may still read into one of them
  // until it is let go.
  ImageBlocks m_blocks;
  bool m_keepImagesWarm = false;
  // What the checksum list gives each file, checked again as its image is taken.
  ReleaseCheck m_release;
  ImagePreload m_preload;
  // Loaded for the whole run, so that no open pays for loading it.
  DeviceLibrary m_library;
  unsigned long long m_payloadSent = 0;
  // The stage's image as it was taken: what the run log and the report tell
  // of the stage, whatever the file is by then.
  bool m_imageTaken = false;
  ImageTaken m_image;
  int m_shownPosition = 0;
  // The folder this run takes its files from; empty when it has none.
  CString m_strFolder;
  // Held for the whole run, so that its polls one millisecond apart are.
  TimerResolution m_timerResolution;
};
