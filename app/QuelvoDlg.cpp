#include "app/QuelvoDlg.h"

#include <windows.h>
// windows.h must come first.
#include <shellapi.h>

#include <string>

#include <string>

#include "app/AboutDlg.h"
#include "app/ProgressLook.h"
#include "app/resource.h"
#include "desktop/FolderPicker.h"
#include "desktop/LiveRegion.h"
#include "desktop/UpdateFolderChoice.h"
#include "device/DriverInstaller.h"
#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "framework/PaintDc.h"
#include "framework/WinApp.h"
#include "text/FormatFixed.h"
#include "text/LangKeys.h"
#include "text/LangText.h"
#include "unattended/OneCopy.h"
#include "update/SharedState.h"

namespace {
// The low four bits of a system command are the system's own.
constexpr UINT kSystemCommandMask = 0xFFF0;
// Posted to start the update without a click.
constexpr UINT kStartUnattendedRun = WM_APP;
// Ticks once when an unattended run's time limit passes.
constexpr UINT_PTR kRunLimitTimerId = 2;
// Posted to scale the banner once the system has scaled the dialog.
constexpr UINT kFitBanner = WM_APP + 1;
// Sent when the window's resolution changes (Windows 8.1 and later).
constexpr UINT kDpiChanged = 0x02E0;
}  // namespace

const MessageEntry<CQuelvoDlg> CQuelvoDlg::kMessageMap[] = {
    OnMessage<&CQuelvoDlg::OnSysCommand>(WM_SYSCOMMAND),
    OnMessage<&CQuelvoDlg::OnPaint>(WM_PAINT),
    OnMessage<&CQuelvoDlg::OnQueryDragIcon>(WM_QUERYDRAGICON),
    OnMessage<&CQuelvoDlg::OnTimer>(WM_TIMER),
    OnCommand<&CQuelvoDlg::OnUpdateButton>(IDC_UPDATE_BUTTON, BN_CLICKED),
    OnCommand<&CQuelvoDlg::OnCancelClicked>(IDCANCEL, BN_CLICKED),
    OnMessage<&CQuelvoDlg::OnQueryEndSession>(WM_QUERYENDSESSION),
    OnMessage<&CQuelvoDlg::OnTaskbarButtonCreated>(TaskbarProgress::ButtonCreatedMessage()),
    OnMessage<&CQuelvoDlg::OnUnattendedStart>(kStartUnattendedRun),
    OnMessage<&CQuelvoDlg::OnDestroy>(WM_DESTROY),
    OnMessage<&CQuelvoDlg::OnDropFiles>(WM_DROPFILES),
    OnMessage<&CQuelvoDlg::OnDpiChanged>(kDpiChanged),
    OnMessage<&CQuelvoDlg::OnFitBanner>(kFitBanner),
};

CQuelvoDlg::CQuelvoDlg(CWnd* parent)
    : CDialog(IDD_QUELVO_DIALOG, parent),
      m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      m_surroundings(RunLog(RunLog::DefaultPath())),
      m_unattended(m_surroundings, m_bDeviceReady),
      m_run(*this,
            {m_bDeviceReady, m_bUpdating, m_bAwaitingNextDevice, m_bStageFile, m_strStagePath},
            m_surroundings),
      m_watch(*this, {m_bDeviceReady, m_bProbeDone, m_bUpdating, m_bAwaitingNextDevice}) {
  m_szLangText[0] = '\0';
  ::ProgramFolder(m_szProgramFolder);
}

CQuelvoDlg::~CQuelvoDlg() = default;

const char* CQuelvoDlg::LoadLangText(const char* section, const char* key) {
  return LookUpLangText(section, key, m_szLangText);
}

LogFileRefusal CQuelvoDlg::UseCommandLine(const CommandLine& line, UniqueHandle logFile,
                                          ParentConsole& console) {
  m_strUpdateFolder = line.folder.c_str();
  if (!line.openedPath.empty()) {
    ChooseUpdateFolder(line.openedPath);
  } else if (line.folder.empty() && !line.unattended) {
    std::string current;
    std::string substitute;
    if (CurrentFolderUtf8(current) &&
        UpdateFolderChoice::SubstituteFor(current, m_szProgramFolder, substitute)) {
      m_strUpdateFolder = substitute.c_str();
      m_bNameUpdateFolder = true;
    }
  }
  if (logFile) m_surroundings.Log().AlsoWriteTo(std::move(logFile));
  m_checksums.required = line.checksumsRequired;
  m_checksums.listPath = line.checksumList;
  m_bAllowBattery = line.allowBattery;
  if (line.unattended) {
    m_unattended.Enable(line.waitSeconds, line.timeoutSeconds, line.repeat, line.deviceCount);
    m_surroundings.TellConsole(console);
  }
  if (line.reportFile.empty()) return LogFileRefusal::kNone;
  return m_surroundings.OpenReport(line.reportFile);
}

void CQuelvoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROGRESS, m_ctrlProgress);
}

bool CQuelvoDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  return DispatchMessageMap(kMessageMap, *this, message, wParam, lParam, result);
}

BOOL CQuelvoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_surroundings.SetWindow(m_hWnd);

  if (HMENU systemMenu = GetSystemMenu(FALSE)) {
    std::wstring chooseItem;
    if (!m_unattended.Active() &&
        WideFromUtf8(LoadLangText(lang::kSectionControl, lang::kChooseFolderItem), chooseItem) &&
        !chooseItem.empty()) {
      ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuW(systemMenu, MF_STRING, IDM_CHOOSE_FOLDER, chooseItem.c_str());
    }
    CString aboutItem;
    aboutItem.LoadString(IDS_ABOUTBOX);
    if (!aboutItem.IsEmpty()) {
      ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutItem);
    }
  }

  m_bProbeDone = false;
  m_bUpdating = false;
  OneCopy::MarkWindow(m_hWnd);

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  OnFitBanner();

  SetWindowText(LoadLangText(lang::kSectionTitle, lang::kWindowTitle));
  SetDlgItemText(IDC_UPDATE_BUTTON, LoadLangText(lang::kSectionControl, lang::kUpdateCaption));
  SetDlgItemText(IDCANCEL, LoadLangText(lang::kSectionControl, lang::kCancelCaption));
  SetDlgItemText(IDC_DEVICE_STATUS, LoadLangText(lang::kSectionMessage, lang::kDeviceNotAttached));
  ShowAmpersandsAsWritten();
  MarkLiveRegions();

  ResetProgress();
  if (!m_unattended.Active()) ::DragAcceptFiles(m_hWnd, TRUE);
  if (m_bNameUpdateFolder) ShowUpdateFolder();
  if (m_unattended.Active()) {
    // No one is there to answer the driver installer: it is taken as
    // started. The update starts by itself, so the button takes no click.
    m_bProbeDone = true;
    EnableDlgItem(IDC_UPDATE_BUTTON, FALSE);
    std::string folder;
    if (!UpdateFolder(folder)) folder.clear();
    m_unattended.Begin(folder);
    if (m_unattended.Repeats()) ShowTally();
  }
  m_watch.Start();
  return TRUE;
}

int CQuelvoDlg::ProgressPosition() const { return m_ctrlProgress.Position(); }

void CQuelvoDlg::ResetProgress() {
  m_ctrlProgress.SetRange(kProgressLower, kProgressUpper);
  m_ctrlProgress.SetPos(kProgressLower);
  m_ctrlProgress.SetShowPercent(TRUE);
  m_ctrlProgress.SetStartColor(kProgressStart);
  m_ctrlProgress.SetEndColor(kProgressEnd);
  m_ctrlProgress.SetTextColor(kProgressText);
}

bool CQuelvoDlg::OnSysCommand(UINT id, LPARAM) {
  if ((id & kSystemCommandMask) == IDM_CHOOSE_FOLDER) {
    PickUpdateFolder();
    return true;
  }
  if ((id & kSystemCommandMask) != IDM_ABOUTBOX) return false;
  CAboutDlg about;
  about.DoModal();
  return true;
}

bool CQuelvoDlg::OnPaint() {
  if (!IsIconic()) return false;
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  int iconWidth = ::GetSystemMetrics(SM_CXICON);
  int iconHeight = ::GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(&client);
  int x = (client.right - client.left - iconWidth + 1) / 2;
  int y = (client.bottom - client.top - iconHeight + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
  return true;
}

HCURSOR CQuelvoDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CQuelvoDlg::OnCancelClicked() {
  // Never leave the device with half an image: the run ends the dialog once
  // the image in flight has gone out or its stage has failed, or at once
  // while the device has not taken its start command.
  if (m_run.DeferClose()) return;
  OnCancel();
}

bool CQuelvoDlg::OnTimer(UINT_PTR id) {
  if (id == kRunLimitTimerId) {
    KillTimer(kRunLimitTimerId);
    // The run ends the dialog itself once its sender has stopped.
    if (!m_run.EndForTimeLimit()) EndDialog(IDCANCEL);
    return true;
  }
  const bool handled = m_watch.OnTimer(id) == PresenceWatch::TickEnd::kHandled;
  if (id == presence::kTimerId) {
    switch (m_unattended.AfterProbe()) {
      case UnattendedRun::Step::kGoOn:
        break;
      case UnattendedRun::Step::kStartRun:
        // Posted, so that the run does not go on inside this tick.
        ::PostMessageA(m_hWnd, kStartUnattendedRun, 0, 0);
        break;
      case UnattendedRun::Step::kClose:
        EndDialog(IDCANCEL);
        break;
    }
  }
  return handled;
}

void CQuelvoDlg::OnUpdateButton() { RunUpdate(); }

void CQuelvoDlg::RunUpdate() {
  std::string folder;
  if (!UpdateFolder(folder)) folder.clear();
  m_surroundings.SetUpdateFolder(folder.c_str());
  m_run.Run();
}

void CQuelvoDlg::ShowTally() {
  // Copied before the second lookup: the dialog has one text buffer.
  const std::string updated = LoadLangText(lang::kSectionMessage, lang::kTallyUpdated);
  const std::string failed = LoadLangText(lang::kSectionMessage, lang::kTallyFailed);
  const std::string tally = updated + ": " + std::to_string(m_unattended.Updated()) + "\n" +
                            failed + ": " + std::to_string(m_unattended.Failed());
  SetDlgItemText(IDC_SPARE_TEXT, tally.c_str());
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SPARE_TEXT), SW_SHOWNA);
}

BOOL CQuelvoDlg::OnQueryEndSession() { return m_surroundings.SessionMayEnd() ? TRUE : FALSE; }

void CQuelvoDlg::OnTaskbarButtonCreated() { m_surroundings.TaskbarButtonCreated(); }

void CQuelvoDlg::OnUnattendedStart() {
  if (const UINT limitMs = m_unattended.RunLimitMs()) SetTimer(kRunLimitTimerId, limitMs);
  RunUpdate();
  KillTimer(kRunLimitTimerId);
  const UnattendedRun::Step next = m_unattended.AfterRun();
  if (m_unattended.Repeats()) ShowTally();
  if (next == UnattendedRun::Step::kClose) {
    EndDialog(IDOK);
    return;
  }
  // The next device starts afresh: losing this one now fails no update.
  m_bUpdating = false;
}

void CQuelvoDlg::OnDropFiles(WPARAM dropHandle) {
  HDROP drop = reinterpret_cast<HDROP>(dropHandle);
  // The first of what was dropped; the system frees the rest with it.
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  const bool named = length > 0 && ::DragQueryFileW(drop, 0, &path[0], length + 1) == length;
  ::DragFinish(drop);
  path.resize(length);
  std::string utf8;
  std::string folder;
  if (named && !m_unattended.Active() && Utf8FromWide(path.data(), path.size(), utf8) &&
      UpdateFolderChoice::FolderOf(utf8, folder)) {
    ChooseUpdateFolder(folder);
    ShowUpdateFolder();
  }
}

void CQuelvoDlg::PickUpdateFolder() {
  std::string start;
  if (!UpdateFolder(start)) start.clear();
  const std::string title = LoadLangText(lang::kSectionControl, lang::kChooseFolderItem);
  std::string picked;
  std::string folder;
  if (PickFolder(m_hWnd, title, start, picked) && UpdateFolderChoice::FolderOf(picked, folder)) {
    ChooseUpdateFolder(folder);
    ShowUpdateFolder();
  }
}

void CQuelvoDlg::ChooseUpdateFolder(const std::string& folder) {
  m_strUpdateFolder = folder.c_str();
  m_bNameUpdateFolder = true;
  UpdateFolderChoice::Remember(folder);
}

void CQuelvoDlg::ShowUpdateFolder() {
  // The path follows the text, never inside it: it is no format.
  std::string text = LoadLangText(lang::kSectionMessage, lang::kUpdateFolderIs);
  text += '\n';
  text += static_cast<const char*>(m_strUpdateFolder);
  SetStageText(text.c_str());
}

bool CQuelvoDlg::OnDpiChanged() {
  ::PostMessageW(m_hWnd, kFitBanner, 0, 0);
  // The system's own handling moves and scales the dialog.
  return false;
}

void CQuelvoDlg::OnFitBanner() { m_banner.Fit(GetDlgItem(IDC_BANNER), IDB_BANNER); }

bool CQuelvoDlg::OnDestroy() {
  m_banner.Restore();
  OneCopy::UnmarkWindow(m_hWnd);
  return false;
}

void CQuelvoDlg::DisableUpdateButton() { EnableDlgItem(IDC_UPDATE_BUTTON, FALSE); }

void CQuelvoDlg::ShowProgress(int position) { m_ctrlProgress.SetPosNoWait(position); }

void CQuelvoDlg::ShowImageSent() {
  // Its own buffer: the dialog's thread looks texts up meanwhile.
  LangTextBuffer text;
  ShowResult(LookUpLangText(lang::kSectionMessage, lang::kImageSent, text));
}

void CQuelvoDlg::ShowResult(const char* text) {
  LiveRegion::SetText(GetDlgItem(IDC_RESULT_TEXT), text);
}

void CQuelvoDlg::ShowBox(const char* text, UINT type) {
  if (m_unattended.Active()) {
    // A box would wait for a person who is not there.
    m_surroundings.Log().MessageNotShown(text);
    ShowResult(text);
    return;
  }
  m_surroundings.BoxShown(text);
  AfxMessageBox(text, type);
}

bool CQuelvoDlg::AskYesNo(const char* text) {
  m_surroundings.BoxShown(text);
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CQuelvoDlg::AskToGoOn(const char* text) {
  // No one is there to answer: the run does not start.
  if (m_unattended.Active()) {
    m_surroundings.Log().MessageNotShown(text);
    return false;
  }
  m_surroundings.BoxShown(text);
  return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

const char* CQuelvoDlg::MessageText(const char* key) {
  return LoadLangText(lang::kSectionMessage, key);
}

void CQuelvoDlg::SetStageText(const char* text) {
  LiveRegion::SetText(GetDlgItem(IDC_STAGE_TEXT), text);
}

void CQuelvoDlg::ShowAmpersandsAsWritten() {
  // These lines show folder paths, and "R&D" is a folder's name, not an
  // access key.
  for (int id : {IDC_STAGE_TEXT, IDC_RESULT_TEXT}) {
    HWND line = GetDlgItem(id);
    ::SetWindowLongW(line, GWL_STYLE, ::GetWindowLongW(line, GWL_STYLE) | SS_NOPREFIX);
  }
}

void CQuelvoDlg::MarkLiveRegions() {
  const UniqueComInterface<IAccPropServices> services = LiveRegion::SystemServices();
  for (int id : {IDC_DEVICE_STATUS, IDC_STAGE_TEXT, IDC_RESULT_TEXT}) {
    LiveRegion::MarkPolite(services.get(), GetDlgItem(id));
  }
  // The bar is named by what is being sent.
  m_ctrlProgress.SetAccessibleLabel(GetDlgItem(IDC_STAGE_TEXT));
}

void CQuelvoDlg::ShowDeviceStatus(bool attached) {
  LiveRegion::SetText(GetDlgItem(IDC_DEVICE_STATUS),
                      MessageText(attached ? lang::kDeviceAttached : lang::kDeviceNotAttached));
}

void CQuelvoDlg::ShowLibraryUnloaded() { ShowBox(MessageText(lang::kBoxLibraryUnloaded), MB_OK); }

void CQuelvoDlg::ShowDeviceLost() { ShowBox(MessageText(lang::kBoxDownloadFailed), MB_ICONSTOP); }

bool CQuelvoDlg::AskToStartInstaller(const char* path) {
  // The question in the user's language, the full path on its own line.
  const std::string question = std::string(MessageText(lang::kInstallerQuestion)) + "\n\n" + path;
  return AskYesNo(question.c_str());
}

void CQuelvoDlg::UpdateControls() { UpdateData(FALSE); }

void CQuelvoDlg::SetPresenceTimer(UINT periodMs) { SetTimer(presence::kTimerId, periodMs); }

void CQuelvoDlg::CloseDialog() { EndDialog(IDCANCEL); }

void CQuelvoDlg::ExitProgram() { ::ExitProcess(static_cast<UINT>(m_unattended.Conclude())); }

void CQuelvoDlg::ExitAfterFatalBox() { m_run.ExitAfterFatalBox(); }

void CQuelvoDlg::EnableUpdateButton() {
  // Unattended, the update starts by itself: the button takes no click.
  if (!m_unattended.Active()) EnableDlgItem(IDC_UPDATE_BUTTON, TRUE);
}

void CQuelvoDlg::ProbeDeviceNow() { m_watch.OnTimer(presence::kTimerId); }

bool CQuelvoDlg::HandleDialogMessage(MSG& msg) { return ::IsDialogMessageW(m_hWnd, &msg) != FALSE; }

void CQuelvoDlg::MoveFocusFromUpdateButton() {
  HWND button = ::GetDlgItem(m_hWnd, IDC_UPDATE_BUTTON);
  // Sent on this thread, so the focus has moved before the sender disables
  // the button.
  if (button && ::GetFocus() == button) SendMessage(WM_NEXTDLGCTL, 0, FALSE);
}

bool CQuelvoDlg::UpdateFolder(std::string& folder) {
  if (m_strUpdateFolder.IsEmpty()) return UpdateRunHost::UpdateFolder(folder);
  folder = m_strUpdateFolder;
  return true;
}
