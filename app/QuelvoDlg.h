#pragma once
// The main dialog: device status, the update button and the progress of an
// update. Its timer runs the presence watch; its update button the update
// run. Both work on the dialog's members below and reach its controls
// through their host interfaces; what else a run touches lives in classes
// of its own that the dialog calls.
#include "app/ProgressLook.h"
#include "app/resource.h"
#include "base/FixedText.h"
#include "desktop/ChosenFolder.h"
#include "desktop/DpiScale.h"
#include "desktop/RunBoxes.h"
#include "desktop/RunSurroundings.h"
#include "device/PresenceWatch.h"
#include "framework/AfxString.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"
#include "progress/GradientProgressCtrl.h"
#include "records/ParentConsole.h"
#include "text/LangText.h"
#include "unattended/CommandLine.h"
#include "unattended/UnattendedSteps.h"
#include "update/UpdateRun.h"
#include "update/UpdateStages.h"

class CQuelvoDlg : public CDialog,
                   public UpdateRunHost,
                   public PresenceHost,
                   public UnattendedHost {
 public:
  explicit CQuelvoDlg(CWnd* parent = nullptr);
  ~CQuelvoDlg() override;

  // Looks a text up in lang.ini into the dialog's one text buffer, valid
  // until the next lookup on this thread.
  const char* LoadLangText(const char* section, const char* key);

  // Before DoModal: the options of the command line, its paths absolute,
  // the /log: file opened (or none), and the console that a script started
  // the program from. kNone unless the report file is refused.
  LogFileRefusal UseCommandLine(const CommandLine& line, UniqueHandle logFile,
                                ParentConsole& console);
  // After DoModal: what the program ends with.
  int ExitCode() { return m_unattended.ExitCode(); }

  // SenderView: what the image sender shows, called from its thread.
  void DisableUpdateButton() override { EnableDlgItem(IDC_UPDATE_BUTTON, FALSE); }
  void ShowProgress(int position) override { m_ctrlProgress.SetPosNoWait(position); }
  void ShowImageSent() override;

 protected:
  // CDialog.
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  // Message handlers; one that returns false leaves the message to the
  // dialog's own handling.
  bool OnSysCommand(UINT id, LPARAM lParam);
  bool OnPaint() { return PaintIconWhileMinimized(m_hIcon); }
  HCURSOR OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
  bool OnTimer(UINT_PTR id);
  // While the device is there and the button takes a click, the first
  // image is read ahead, so that the click finds it in memory; otherwise
  // nothing is held.
  void KeepFirstImageReady();
  // Left to the default handling after the watch has heard of it.
  bool OnDeviceChange(WPARAM event);
  void OnUpdateButton();
  // FALSE while an image is on its way: the session must not end under it.
  BOOL OnQueryEndSession() { return m_surroundings.SessionMayEnd() ? TRUE : FALSE; }
  void OnTaskbarButtonCreated() { m_surroundings.TaskbarButtonCreated(); }
  void OnUnattendedStart() { m_unattended.OnStart(); }
  // Ctrl+C, Ctrl+Break or the close of the starter's console (the event).
  void OnConsoleBreak(WPARAM event) { m_unattended.OnConsoleBreak(event); }
  bool OnDestroy();
  void OnDropFiles(WPARAM dropHandle);
  // The system has scaled the dialog for a screen of another resolution.
  bool OnDpiChanged();
  void OnFitBanner();

  // DialogHost: what the update run and the presence watch both ask.
  void EnableUpdateButton() override;
  void SetPresenceTimer(UINT periodMs) override { SetTimer(presence::kTimerId, periodMs); }
  void UpdateControls() override { UpdateData(FALSE); }

  // UpdateRunHost: what the update run asks.
  void ShowBox(const char* text, UINT type) override { m_boxes.Show(text, type); }
  const char* MessageText(const char* key) override {
    return LoadLangText(lang::kSectionMessage, key);
  }
  void ResetProgress() override { ApplyProgressLook(m_ctrlProgress); }
  int ProgressPosition() const override { return m_ctrlProgress.Position(); }
  void SetStageText(const char* text) override;
  void ShowResult(const char* text) override;
  void CloseDialog() override { Close(IDCANCEL); }
  void ExitProgram() override;
  bool FatalEndsProgram() override { return !m_unattended.Repeats(); }
  void ProbeDeviceNow() override { m_watch.OnTimer(presence::kTimerId); }
  void MoveFocusFromUpdateButton() override;
  bool UpdateFolder(std::string& folder) override;

  // MessagePump::Keys: the run's message pump lets the dialog's keys work.
  bool HandleDialogMessage(MSG& msg) override;

  // UnattendedHost: what the steps of an update without a person ask.
  // Runs the update from the update folder, which the run's record names.
  void RunUpdate() override;
  // The Cancel button's click.
  void AskToClose() override;
  // Ends the dialog; the presence watch stops with it, so that no tick or
  // device change that still arrives probes or starts a bench's next run.
  void Close(INT_PTR result) override;

  // PresenceHost: what the presence watch asks.
  void ShowDeviceStatus(bool attached) override;
  void ShowLibraryUnloaded() override;
  void ShowDeviceLost() override;
  bool AskToStartInstaller(const char* path) override;
  const char* ProgramFolder() override { return m_szProgramFolder; }
  void ExitAfterFatalBox() override { m_run.ExitAfterFatalBox(); }
  ChecksumRule Checksums() override { return m_checksums; }
  bool BatteryAllowed() override { return m_bAllowBattery; }
  bool AskToGoOn(const char* text) override { return m_boxes.AskToGoOn(text); }

  static const MessageEntry<CQuelvoDlg> kMessageMap[];

  HICON m_hIcon;
  // Set by the watch's probes, read by the run before it opens the device.
  bool m_bDeviceReady = false;
  // A probe found the device or started the driver installer, which thus
  // starts at most once.
  bool m_bProbeDone = false;
  // From the run's preparation until it has gone through every stage: losing
  // the device meanwhile ends the program (the watch's unplug rule).
  bool m_bUpdating = false;
  // After a complete run: the button waits for the device to go and a
  // device to be attached anew.
  bool m_bAwaitingNextDevice = false;
  // Per stage, in stage order: its update file is there. Filled by each
  // run's plan.
  bool m_bStageFile[kStageCount] = {};
  CGradientProgressCtrl m_ctrlProgress;
  // The run's update file paths, filled by each run's plan.
  CString m_strStagePath[kStageCount];
  LangTextBuffer m_szLangText;
  // Where the driver installer ships; empty when its path does not fit.
  FixedText m_szProgramFolder;
  ChosenFolder m_folder;
  // From /checksums: which list the run checks against, and whether one must
  // be there.
  ChecksumRule m_checksums;
  // /allow-battery.
  bool m_bAllowBattery = false;
  ScaledBanner m_banner;

  // Declared after the members they work on.
  RunSurroundings m_surroundings;
  RunBoxes m_boxes;
  UpdateRun m_run;
  PresenceWatch m_watch;
  UnattendedSteps m_unattended;
};
