/*
 * Starts a copy of the program inside a kill-on-close job and finds its windows. Start ends any
 * earlier child, converts everything to wide, creates the child suspended, puts it in the job and
 * resumes it. Kill and the destructor end the job, and with it everything the child started, or
 * else the process alone. Window lookups enumerate visible top-level dialog-class windows owned by
 * m_processId and filter them by marker control, caption or message-box form. The Wait forms poll
 * through WaitUntil until a match turns up or the child has ended.
 */
#include "harness/uidriver/AppProcess.h"

#include <vector>

#include "files/Utf8Path.h"
#include "harness/uidriver/EnvironmentBlock.h"

namespace uidriver {
namespace {

// "#32770" is the system class of dialog boxes, message boxes included.
constexpr char kDialogClass[] = "#32770";
constexpr int kClassNameSize = 64;
constexpr DWORD kKillWaitMs = 10000;
// Wine, on a loaded machine, now and then reports a child that ended while it
// was still being made (ERROR_INTERNAL_ERROR). One more try tells that apart
// from a program that cannot start.
constexpr int kStartTries = 2;

struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialogOfProcess(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // Returning TRUE keeps the enumeration going past windows of other processes and hidden ones.
  if (owner != search->processId || !::IsWindowVisible(window)) return TRUE;
  char name[kClassNameSize] = "";
  ::GetClassNameA(window, name, kClassNameSize);
  if (::lstrcmpA(name, kDialogClass) == 0) search->found.push_back(window);
  return TRUE;
}

UniqueHandle CreateKillOnCloseJob() {
  UniqueHandle job(::CreateJobObjectA(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  // Closing the last handle to the job ends every process in it, so the child cannot outlive the
  // job handle held in m_job.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits))) {
    // When no job can be set up, the child runs outside one and Kill falls back to
    // TerminateProcess.
    job.reset();
  }
  return job;
}

}  // namespace

AppProcess::~AppProcess() { Kill(); }

bool AppProcess::Start(const LaunchOptions& options) {
  // Ending the earlier child first means each AppProcess owns one child at a time.
  Kill();
  // Quoted so that spaces in the path don't split it; the arguments follow as given.
  std::string commandLine = "\"" + options.program + "\"";
  if (!options.arguments.empty()) commandLine += " " + options.arguments;
  // Wide, so that a program, folder or argument in any script reaches the
  // child as it is.
  std::wstring program;
  std::wstring wideCommandLine;
  std::wstring currentFolder;
  if (!WideFromUtf8(options.program.c_str(), program) ||
      !WideFromUtf8(commandLine.c_str(), wideCommandLine) ||
      !WideFromUtf8(options.currentFolder.c_str(), currentFolder)) {
    m_startError = ERROR_NO_UNICODE_TRANSLATION;
    return false;
  }
  std::vector<wchar_t> mutableCommandLine(wideCommandLine.begin(), wideCommandLine.end());
  // CreateProcessW may write into the command line, so it needs a mutable, null-terminated copy.
  mutableCommandLine.push_back(L'\0');

  EnvironmentBlock environment;
  environment.SetAll(options.environment);

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // Handle inheritance is switched on only when a handle is passed, and standard error shares it
  // with standard output.
  const bool redirected = options.standardOutput != nullptr;
  if (redirected) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = options.standardOutput;
    startup.hStdError = options.standardOutput;
  }
  PROCESS_INFORMATION info = {};
  // Suspended until it is in the job, so that nothing it starts escapes.
  for (int tries = 1;; ++tries) {
    if (::CreateProcessW(program.c_str(), mutableCommandLine.data(), nullptr, nullptr, redirected,
                         CREATE_SUSPENDED, environment.Data(),
                         currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup,
                         &info)) {
      break;
    }
    m_startError = ::GetLastError();
    // Only ERROR_INTERNAL_ERROR is retried, and only up to kStartTries; any other error returns at
    // once, with m_startError kept for the caller.
    if (m_startError != ERROR_INTERNAL_ERROR || tries == kStartTries) return false;
  }
  m_process.reset(info.hProcess);
  UniqueHandle thread(info.hThread);
  m_processId = info.dwProcessId;
  m_startError = 0;

  m_job = CreateKillOnCloseJob();
  // If assignment fails the job is dropped, so Kill ends the process alone.
  if (m_job && !::AssignProcessToJobObject(m_job.get(), m_process.get())) m_job.reset();
  ::ResumeThread(thread.get());
  return true;
}

bool AppProcess::IsRunning() const {
  // A zero wait that times out means the process is still alive; no process gives false.
  return m_process && ::WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> AppProcess::WaitForExit(DWORD timeoutMs) const {
  // A timeout and a missing process both give nullopt; only an ended process yields its exit code.
  if (!m_process || ::WaitForSingleObject(m_process.get(), timeoutMs) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  if (!::GetExitCodeProcess(m_process.get(), &code)) return std::nullopt;
  return code;
}

void AppProcess::Kill() {
  // The job ends the child and everything it started; without a job only the child is ended, and
  // only if it is still running.
  if (m_job) {
    ::TerminateJobObject(m_job.get(), kKilledExitCode);
  } else if (IsRunning()) {
    ::TerminateProcess(m_process.get(), kKilledExitCode);
  }
  // Waits at most kKillWaitMs for the process to end; the handles are dropped either way.
  if (m_process) ::WaitForSingleObject(m_process.get(), kKillWaitMs);
  m_job.reset();
  m_process.reset();
  m_processId = 0;
}

std::vector<HWND> AppProcess::Dialogs() const {
  WindowSearch search{m_processId, {}};
  // With no child the list stays empty, and no enumeration runs.
  if (m_processId) ::EnumWindows(&CollectDialogOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

DialogWindow AppProcess::MainDialog() const {
  for (HWND window : Dialogs()) {
    // The main dialog is the first, in enumeration order, that holds the kMainDialogMarkerId
    // control.
    if (DialogWindow(window).Control(kMainDialogMarkerId)) return DialogWindow(window);
  }
  return DialogWindow();
}

DialogWindow AppProcess::WaitForMainDialog(DWORD timeoutMs) const {
  DialogWindow dialog;
  WaitUntil(
      [&] {
        dialog = MainDialog();
        // An ended child stops the wait early and returns the empty dialog instead of using up the
        // whole timeout.
        return dialog.Exists() || !IsRunning();
      },
      timeoutMs);
  return dialog;
}

std::vector<DialogWindow> AppProcess::DialogsWithCaption(const std::string& caption) const {
  std::vector<DialogWindow> found;
  for (HWND window : Dialogs()) {
    DialogWindow dialog(window);
    // Only an exact caption match counts.
    if (dialog.Caption() == caption) found.push_back(dialog);
  }
  return found;
}

DialogWindow AppProcess::FindDialog(const std::string& caption) const {
  std::vector<DialogWindow> found = DialogsWithCaption(caption);
  // When several dialogs share the caption, the first in enumeration order wins.
  return found.empty() ? DialogWindow() : found.front();
}

DialogWindow AppProcess::WaitForDialog(const std::string& caption, DWORD timeoutMs) const {
  DialogWindow dialog;
  WaitUntil(
      [&] {
        dialog = FindDialog(caption);
        return dialog.Exists() || !IsRunning();
      },
      timeoutMs);
  return dialog;
}

std::vector<MessageBoxWindow> AppProcess::MessageBoxes() const {
  std::vector<MessageBoxWindow> boxes;
  for (HWND window : Dialogs()) {
    // Only windows that MessageBoxWindow::IsMessageBox accepts are kept.
    if (MessageBoxWindow::IsMessageBox(window)) boxes.emplace_back(window);
  }
  return boxes;
}

MessageBoxWindow AppProcess::FindMessageBox() const {
  std::vector<MessageBoxWindow> boxes = MessageBoxes();
  return boxes.empty() ? MessageBoxWindow() : boxes.front();
}

MessageBoxWindow AppProcess::WaitForMessageBox(DWORD timeoutMs) const {
  MessageBoxWindow box;
  WaitUntil(
      [&] {
        box = FindMessageBox();
        // As with the dialogs, an ended child stops the wait early and yields an empty box.
        return box.Exists() || !IsRunning();
      },
      timeoutMs);
  return box;
}

}  // namespace uidriver
