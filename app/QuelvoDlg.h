#pragma once
// The main dialog: device status, the update button and the progress of an
// update. Its timer runs the presence watch; its update button the update
// run. Both work on the dialog's members below and reach its controls
// through their host interfaces.
#include "base/FixedText.h"
#include "base/UniqueResource.h"
#include "desktop/DpiScale.h"
#include "desktop/RunSurroundings.h"
#include "device/PresenceWatch.h"
#include "framework/AfxString.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"
#include "progress/GradientProgressCtrl.h"
#include "text/LangText.h"
#include "unattended/CommandLine.h"
#include "unattended/UnattendedRun.h"
#include "update/UpdateRun.h"
#include "update/UpdateStages.h"

class CQuelvoDlg : public CDialog, public UpdateRunHost, public PresenceHost {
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
  int ExitCode() { return m_unattended.Conclude(); }

  // What the image sender shows, called from its thread.
  void DisableUpdateButton() override;
  void ShowProgress(int position) override;
  void ShowImageSent() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  // A handler that returns false leaves the message to the dialog's own
  // handling.
  bool OnSysCommand(UINT id, LPARAM lParam);
  bool OnPaint();
  HCURSOR OnQueryDragIcon();
  bool OnTimer(UINT_PTR id);
  void OnUpdateButton();
  void OnCancelClicked();
  // FALSE while an image is on its way: the session must not end under it.
  BOOL OnQueryEndSession();
  void OnTaskbarButtonCreated();
  void OnUnattendedStart();
  bool OnDestroy();
  // Runs the update from the update folder, which the run's record names.
  void RunUpdate();
  // A bench's devices updated and failed, where the dialog keeps room.
  void ShowTally();
  void OnDropFiles(WPARAM dropHandle);
  // The system has scaled the dialog for a screen of another resolution.
  bool OnDpiChanged();
  void OnFitBanner();

  // The update folder a person chose (picked, dropped, opened with the
  // program): used from the next run on, kept for the next start, and
  // named on the stage line.
  void ChooseUpdateFolder(const std::string& folder);
  void ShowUpdateFolder();
  void PickUpdateFolder();
  // The stage and result lines show an "&" as it is written.
  void ShowAmpersandsAsWritten();
  // The status, stage and result lines are read out as they change.
  void MarkLiveRegions();

  // A Yes/No question box; true for Yes.
  bool AskYesNo(const char* text);

  // What the update run and the presence watch ask of the dialog.
  void ShowBox(const char* text, UINT type) override;
  const char* MessageText(const char* key) override;
  void ResetProgress() override;
  int ProgressPosition() const override;
  void SetStageText(const char* text) override;
  void ShowResult(const char* text) override;
  void ShowDeviceStatus(bool attached) override;
  void ShowLibraryUnloaded() override;
  void ShowDeviceLost() override;
  bool AskToStartInstaller(const char* path) override;
  void UpdateControls() override;
  void SetPresenceTimer(UINT periodMs) override;
  void CloseDialog() override;
  void ExitProgram() override;
  void ExitAfterFatalBox() override;
  bool FatalEndsProgram() override { return !m_unattended.Repeats(); }
  void EnableUpdateButton() override;
  void ProbeDeviceNow() override;
  bool HandleDialogMessage(MSG& msg) override;
  void MoveFocusFromUpdateButton() override;
  const char* ProgramFolder() override { return m_szProgramFolder; }
  bool UpdateFolder(std::string& folder) override;
  ChecksumRule Checksums() override { return m_checksums; }
  bool BatteryAllowed() override { return m_bAllowBattery; }
  bool AskToGoOn(const char* text) override;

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
  // Per stage, in stage order: its update file is there.
  bool m_bStageFile[kStageCount] = {};
  CGradientProgressCtrl m_ctrlProgress;
  // The run's update file paths, formed anew by each run.
  CString m_strStagePath[kStageCount];
  LangTextBuffer m_szLangText;
  // Where the driver installer ships; empty when its path does not fit.
  FixedText m_szProgramFolder;
  // From /folder or a person's choice; empty: the current folder.
  CString m_strUpdateFolder;
  // The stage line names the update folder once the dialog is open: it was
  // chosen, or taken in place of the program's own folder.
  bool m_bNameUpdateFolder = false;
  // From /checksums: which list the run checks against, and whether one must be there.
  ChecksumRule m_checksums;
  // /allow-battery.
  bool m_bAllowBattery = false;
  ScaledBanner m_banner;

  // Declared after the members they work on.
  RunSurroundings m_surroundings;
  UnattendedRun m_unattended;
  UpdateRun m_run;
  PresenceWatch m_watch;
};
