#include "app/QuelvoApp.h"

#include <windows.h>
// windows.h must come first.
#include <commctrl.h>

#include <string>
#include <utility>

#include "app/QuelvoDlg.h"
#include "desktop/UpdateFolderChoice.h"
#include "device/LibrarySearch.h"
#include "files/LogFileOpen.h"
#include "files/Utf8Path.h"
#include "framework/ComApartment.h"
#include "framework/MessageBox.h"
#include "records/ParentConsole.h"
#include "text/LangKeys.h"
#include "text/LangText.h"
#include "unattended/CommandLine.h"
#include "unattended/OneCopy.h"
#include "update/RunEnd.h"

namespace {
// The user's guide, which the packages put beside the program.
const char kUserGuide[] = "UserGuide.txt";

// In a box, and on the console of a script that started the program.
void ShowUsage(ParentConsole& console, const std::string& before, UINT icon) {
  const std::string text = before + CommandLineUsage();
  console.WriteLine(text);
  AfxMessageBox(text.c_str(), MB_OK | icon);
}

// Why the start ends, then the usage. Unattended, no box: the script reads
// the console.
void SayUsage(ParentConsole& console, const std::string& before, bool unattended) {
  if (unattended) {
    console.WriteLine(before + CommandLineUsage());
  } else {
    ShowUsage(console, before, 0);
  }
}

// A file the command line names (the log, the report) refused: said with
// the usage, naming the path and why; the exit code of `end`.
int RefuseFile(ParentConsole& console, const CommandLine& line, const char* what,
               const std::string& path, LogFileRefusal refusal, RunEnd end) {
  SayUsage(console,
           std::string("Not usable as ") + what + ": " + path + "\n(" +
               LogFileRefusalText(refusal) + ")\n\n",
           line.unattended);
  return static_cast<int>(EndRowOf(end).exitCode);
}

// The paths of the command line made absolute, as the current folder is now;
// false when one cannot be.
bool MakePathsAbsolute(CommandLine& line) {
  if (!line.folder.empty() && !FullPathOf(line.folder, line.folder)) return false;
  // What was opened with the program and names nothing is passed over, as
  // the program always passed over its command line.
  if (!line.openedPath.empty() && !UpdateFolderChoice::FolderOf(line.openedPath, line.openedPath)) {
    line.openedPath.clear();
  }
  if (!line.logFile.empty() && !FullPathOf(line.logFile, line.logFile)) return false;
  if (!line.reportFile.empty() && !FullPathOf(line.reportFile, line.reportFile)) return false;
  if (!line.checksumList.empty() && !FullPathOf(line.checksumList, line.checksumList)) return false;
  return true;
}
}  // namespace

CQuelvoApp theApp;

const MessageEntry<CWinApp> CQuelvoApp::kCommandMap[] = {
    OnCommand<&CWinApp::OnHelp>(ID_HELP, 0),
};

CQuelvoApp::CQuelvoApp() { SetHelpFile(kUserGuide); }

CQuelvoApp::~CQuelvoApp() = default;

BOOL CQuelvoApp::InitInstance() {
  // Before anything loads a library, the device library first of all.
  LimitLibrarySearch();
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(kQuelvoRegistryKey);

  // Held until the program ends: every line for the script goes there.
  ParentConsole console;
  CommandLine line = ParseCommandLine(m_lpCmdLine);
  if (line.understood && !line.help && !MakePathsAbsolute(line)) line.understood = false;
  if (!line.understood) {
    SayUsage(console, "Not understood: " + line.notUnderstood + "\n\n", line.unattended);
    m_nExitCode = static_cast<int>(EndRowOf(RunEnd::kCommandLine).exitCode);
    return FALSE;
  }
  if (line.help) {
    ShowUsage(console, "", MB_ICONINFORMATION);
    return FALSE;
  }

  // Held until the program ends. A second copy leaves the device to the
  // first, before it has loaded the device library or opened a log.
  OneCopy oneCopy;
  if (!oneCopy.Take()) {
    if (line.unattended) {
      m_nExitCode = static_cast<int>(EndRowOf(RunEnd::kAnotherCopy).exitCode);
    } else if (!OneCopy::BringRunningCopyToFront()) {
      // Its window is on another user's desktop, or it has none.
      LangTextBuffer text;
      AfxMessageBox(LookUpLangText(lang::kSectionMessage, lang::kBoxAlreadyRunning, text));
    }
    return FALSE;
  }

  // Opened once and held for the program's life: a path that is a link,
  // a folder, a device or a second name of a file is refused before any
  // line is written.
  UniqueHandle logFile;
  if (!line.logFile.empty()) {
    const LogFileRefusal refusal = OpenLogFile(line.logFile, logFile);
    if (refusal != LogFileRefusal::kNone) {
      m_nExitCode =
          RefuseFile(console, line, "the log", line.logFile, refusal, RunEnd::kLogRefused);
      return FALSE;
    }
  }

  // The taskbar button's progress is a shell object.
  ComApartment apartment;
  CQuelvoDlg dialog;
  const LogFileRefusal reportRefusal = dialog.UseCommandLine(line, std::move(logFile), console);
  if (reportRefusal != LogFileRefusal::kNone) {
    m_nExitCode = RefuseFile(console, line, "the report", line.reportFile, reportRefusal,
                             RunEnd::kReportRefused);
    return FALSE;
  }
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  m_nExitCode = dialog.ExitCode();
  // FALSE: the program ends without a message loop of its own.
  return FALSE;
}

int CQuelvoApp::ExitInstance() { return m_nExitCode; }

bool CQuelvoApp::OnCmdMsg(WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  return DispatchMessageMap(kCommandMap, static_cast<CWinApp&>(*this), WM_COMMAND, wParam, lParam,
                            result);
}
