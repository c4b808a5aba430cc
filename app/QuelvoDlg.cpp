#include "app/QuelvoDlg.h"

#include <windows.h>
// windows.h must come first.
#include <shellapi.h>

#include <string>

#include "app/AboutDlg.h"
#include "app/ProgressLook.h"
#include "app/resource.h"
#include "desktop/DialogLines.h"
#include "desktop/LiveRegion.h"
#include "device/DriverInstaller.h"
#include "framework/DataExchange.h"
#include "framework/WinApp.h"
#include "text/LangKeys.h"
#include "text/LangText.h"
#include "unattended/OneCopy.h"

namespace {
// The low four bits of a system command are the system's own.
constexpr UINT kSystemCommandMask = 0xFFF0;
// Posted to scale the banner once the system has scaled the dialog.
constexpr UINT kFitBanner = WM_APP + 1;
static_assert(kFitBanner != UnattendedSteps::kStartMessage && kFitBanner != ConsoleBreak::kMessage,
              "each message of the dialog's own has its own number");
// Sent when the window's resolution changes (Windows 8.1 and later).
constexpr UINT kDpiChanged = 0x02E0;
}  // namespace

const MessageEntry<CQuelvoDlg> CQuelvoDlg::kMessageMap[] = {
    OnMessage<&CQuelvoDlg::OnSysCommand>(WM_SYSCOMMAND),
    OnMessage<&CQuelvoDlg::OnPaint>(WM_PAINT),
    OnMessage<&CQuelvoDlg::OnQueryDragIcon>(WM_QUERYDRAGICON),
    OnMessage<&CQuelvoDlg::OnTimer>(WM_TIMER),
    OnMessage<&CQuelvoDlg::OnDeviceChange>(WM_DEVICECHANGE),
    OnCommand<&CQuelvoDlg::OnUpdateButton>(IDC_UPDATE_BUTTON, BN_CLICKED),
    OnCommand<&CQuelvoDlg::AskToClose>(IDCANCEL, BN_CLICKED),
    OnMessage<&CQuelvoDlg::OnQueryEndSession>(WM_QUERYENDSESSION),
    OnMessage<&CQuelvoDlg::OnTaskbarButtonCreated>(TaskbarProgress::ButtonCreatedMessage()),
    OnMessage<&CQuelvoDlg::OnUnattendedStart>(UnattendedSteps::kStartMessage),
    OnMessage<&CQuelvoDlg::OnConsoleBreak>(ConsoleBreak::kMessage),
    OnMessage<&CQuelvoDlg::OnDestroy>(WM_DESTROY),
    OnMessage<&CQuelvoDlg::OnDropFiles>(WM_DROPFILES),
    OnMessage<&CQuelvoDlg::OnDpiChanged>(kDpiChanged),
    OnMessage<&CQuelvoDlg::OnFitBanner>(kFitBanner),
};

CQuelvoDlg::CQuelvoDlg(CWnd* parent)
    : CDialog(IDD_QUELVO_DIALOG, parent),
      m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      m_surroundings(RunLog(RunLog::DefaultPath())),
      m_boxes(m_surroundings, [this] { return m_unattended.Active(); }),
      m_run(*this,
            {m_bDeviceReady, m_bUpdating, m_bAwaitingNextDevice, m_bStageFile, m_strStagePath},
            m_surroundings),
      m_watch(*this, {m_bDeviceReady, m_bProbeDone, m_bUpdating, m_bAwaitingNextDevice}),
      m_unattended(*this, m_surroundings, m_bDeviceReady, m_bUpdating, m_run) {
  m_szLangText[0] = '\0';
  ::ProgramFolder(m_szProgramFolder);
}

CQuelvoDlg::~CQuelvoDlg() = default;

const char* CQuelvoDlg::LoadLangText(const char* section, const char* key) {
  return LookUpLangText(section, key, m_szLangText);
}

LogFileRefusal CQuelvoDlg::UseCommandLine(const CommandLine& line, UniqueHandle logFile,
                                          ParentConsole& console) {
  m_folder.Take(line.folder, line.openedPath, line.unattended, m_szProgramFolder);
  if (logFile) m_surroundings.Log().AlsoWriteTo(std::move(logFile));
  m_surroundings.Log().SwitchesIgnored(line.ignored);
  m_checksums.required = line.checksumsRequired;
  m_checksums.listPath = line.checksumList;
  m_bAllowBattery = line.allowBattery;
  m_unattended.Enable(line, console);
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
  m_boxes.Attach(GetDlgItem(IDC_RESULT_TEXT));

  m_folder.Attach(m_hWnd, GetDlgItem(IDC_STAGE_TEXT), IDM_CHOOSE_FOLDER);
  CAboutDlg::AddToSystemMenu(*this);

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
  DialogLines::ShowAmpersandsAsWritten(m_hWnd, {IDC_STAGE_TEXT, IDC_RESULT_TEXT});
  DialogLines::MarkLiveRegions(m_hWnd, {IDC_DEVICE_STATUS, IDC_STAGE_TEXT, IDC_RESULT_TEXT});
  // The bar is named by what is being sent.
  m_ctrlProgress.SetAccessibleLabel(GetDlgItem(IDC_STAGE_TEXT));

  ResetProgress();
  m_folder.ShowOpeningLine();
  if (m_unattended.Active()) {
    // No one is there to answer the driver installer: it is taken as
    // started. The update starts by itself, so the button takes no click.
    m_bProbeDone = true;
    EnableDlgItem(IDC_UPDATE_BUTTON, FALSE);
    std::string folder;
    if (!UpdateFolder(folder)) folder.clear();
    m_unattended.Begin(m_hWnd, IDC_SPARE_TEXT, folder);
    // A bench's operator plugs the next device in: it is picked up at once.
    if (m_unattended.Repeats()) m_watch.ProbeOftenWhileDetached();
  }
  m_watch.Start();
  return TRUE;
}

bool CQuelvoDlg::OnSysCommand(UINT id, LPARAM) {
  const UINT command = id & kSystemCommandMask;
  return m_folder.OnSysCommand(command) || CAboutDlg::OnSysCommand(command);
}

void CQuelvoDlg::AskToClose() {
  // Never leave the device with half an image: the run ends the dialog once
  // the image in flight has gone out or its stage has failed, or at once
  // while the device has not taken its start command.
  if (m_run.DeferClose()) return;
  OnCancel();
}

bool CQuelvoDlg::OnTimer(UINT_PTR id) {
  if (m_unattended.OnTimer(id)) return true;
  const bool handled = m_watch.OnTimer(id) == PresenceWatch::TickEnd::kHandled;
  if (id == presence::kTimerId && !m_watch.Stopped()) {
    if (!m_unattended.Active()) KeepFirstImageReady();
    m_unattended.AfterProbe();
  }
  return handled;
}

void CQuelvoDlg::KeepFirstImageReady() {
  if (m_bDeviceReady && !m_bAwaitingNextDevice) {
    m_run.ReadFirstImageAhead();
  } else {
    m_run.ReleaseImages();
  }
}

bool CQuelvoDlg::OnDeviceChange(WPARAM event) {
  m_watch.OnDeviceChange(event);
  return false;
}

void CQuelvoDlg::OnOK() {
  m_watch.Stop();
  CDialog::OnOK();
}

void CQuelvoDlg::OnCancel() {
  m_watch.Stop();
  CDialog::OnCancel();
}

void CQuelvoDlg::Close(INT_PTR result) {
  m_watch.Stop();
  EndDialog(result);
}

void CQuelvoDlg::OnUpdateButton() {
  // Without a chosen folder the click opens the picker; the next sends.
  if (m_folder.ReadyForRun()) RunUpdate();
}

void CQuelvoDlg::RunUpdate() {
  std::string folder;
  if (!UpdateFolder(folder)) folder.clear();
  m_surroundings.SetUpdateFolder(folder.c_str());
  m_run.Run();
}

void CQuelvoDlg::OnDropFiles(WPARAM dropHandle) {
  m_folder.OnDropFiles(reinterpret_cast<HDROP>(dropHandle));
}

bool CQuelvoDlg::OnDpiChanged() {
  ::PostMessageW(m_hWnd, kFitBanner, 0, 0);
  // The system's own handling moves and scales the dialog.
  return false;
}

void CQuelvoDlg::OnFitBanner() { m_banner.Fit(PictureControlOf(m_hWnd), IDB_BANNER); }

bool CQuelvoDlg::OnDestroy() {
  m_watch.Stop();
  m_banner.Restore();
  OneCopy::UnmarkWindow(m_hWnd);
  return false;
}

void CQuelvoDlg::ShowImageSent() {
  // Its own buffer: the dialog's thread looks texts up meanwhile.
  LangTextBuffer text;
  ShowResult(LookUpLangText(lang::kSectionMessage, lang::kImageSent, text));
}

void CQuelvoDlg::ShowResult(const char* text) {
  LiveRegion::SetText(GetDlgItem(IDC_RESULT_TEXT), text);
}

void CQuelvoDlg::SetStageText(const char* text) {
  LiveRegion::SetText(GetDlgItem(IDC_STAGE_TEXT), text);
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
  return m_boxes.AskYesNo(question.c_str());
}

void CQuelvoDlg::ExitProgram() { ::ExitProcess(static_cast<UINT>(m_unattended.Conclude())); }

void CQuelvoDlg::EnableUpdateButton() {
  // Unattended, the update starts by itself: the button takes no click.
  if (!m_unattended.Active()) EnableDlgItem(IDC_UPDATE_BUTTON, TRUE);
}

bool CQuelvoDlg::HandleDialogMessage(MSG& msg) { return ::IsDialogMessageW(m_hWnd, &msg) != FALSE; }

void CQuelvoDlg::MoveFocusFromUpdateButton() {
  HWND button = ::GetDlgItem(m_hWnd, IDC_UPDATE_BUTTON);
  // Sent on this thread, so the focus has moved before the sender disables
  // the button.
  if (button && ::GetFocus() == button) SendMessage(WM_NEXTDLGCTL, 0, FALSE);
}

bool CQuelvoDlg::UpdateFolder(std::string& folder) {
  return m_folder.Folder(folder) || UpdateRunHost::UpdateFolder(folder);
}
