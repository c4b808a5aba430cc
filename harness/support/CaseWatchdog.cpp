/*
 * Runs one thread that sleeps until a deadline, which the start and end of each case push forward;
 * when the deadline passes, it names the case on standard error and ends the process with
 * kTimedOutExitCode. The listener callbacks and the thread share the deadline and the name under
 * m_lock. The destructor sets the stop event and joins the thread.
 */
#include "harness/support/CaseWatchdog.h"

#include <cstdlib>

namespace {
constexpr DWORD kMsPerSecond = 1000;
constexpr DWORD kLimitTextSize = 16;
// No limit beyond a day: the product in milliseconds stays within 32 bits.
constexpr unsigned long kLongestLimitS = 24 * 60 * 60;

std::string FullName(const ::testing::TestInfo& info) {
  return std::string(info.test_suite_name()) + "." + info.name();
}

// Straight to the handle: the hung thread may hold the C runtime's lock on
// its streams.
void WriteToStandardError(const std::string& text) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
}  // namespace

DWORD CaseWatchdog::LimitFromEnvironmentMs() {
  char text[kLimitTextSize] = "";
  const DWORD length = ::GetEnvironmentVariableA(kLimitVariable, text, kLimitTextSize);
  // A length of 0 means unset. A length of kLimitTextSize or more means the buffer was too small,
  // so a value of 16 or more characters is refused rather than cut short.
  if (length == 0 || length >= kLimitTextSize) return 0;
  char* end = nullptr;
  const unsigned long seconds = std::strtoul(text, &end, 10);
  // Trailing text such as "30s" is refused, and so is more than a day. "90" gives 90000 ms, and 0
  // means nothing is watched.
  if (*end != '\0' || seconds > kLongestLimitS) return 0;
  return static_cast<DWORD>(seconds) * kMsPerSecond;
}

CaseWatchdog::CaseWatchdog(DWORD limitMs) : m_limitMs(limitMs) {
  if (m_limitMs == 0) return;
  // Set before the thread starts: a deadline still at 0 would look passed at once.
  Rearm("before the first case");
  m_stop.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // Without the event there is no thread, so nothing is watched and the destructor has nothing to
  // stop.
  if (m_stop) m_thread.reset(::CreateThread(nullptr, 0, &CaseWatchdog::Watch, this, 0, nullptr));
}

CaseWatchdog::~CaseWatchdog() {
  if (!m_thread) return;
  ::SetEvent(m_stop.get());
  ::WaitForSingleObject(m_thread.get(), INFINITE);
}

void CaseWatchdog::OnTestStart(const ::testing::TestInfo& info) { Rearm(FullName(info)); }

void CaseWatchdog::OnTestEnd(const ::testing::TestInfo& info) {
  Rearm("after " + FullName(info) + " ended");
}

void CaseWatchdog::Rearm(const std::string& where) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_deadline = ::GetTickCount64() + m_limitMs;
  m_where = where;
}

DWORD WINAPI CaseWatchdog::Watch(LPVOID self) {
  auto* watchdog = static_cast<CaseWatchdog*>(self);
  if (watchdog->AwaitExpiry()) watchdog->EndTheProgram();
  return 0;
}

bool CaseWatchdog::AwaitExpiry() {
  for (;;) {
    ULONGLONG deadline = 0;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      deadline = m_deadline;
    }
    // The deadline only ever moves later: waiting out the time left and
    // looking again never ends a case early.
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return true;
    // Any result other than a timeout means the stop event was set, or the wait failed; both end
    // the watch. A timeout loops back to reread the deadline, which a new case may have moved.
    if (::WaitForSingleObject(m_stop.get(), static_cast<DWORD>(deadline - now)) != WAIT_TIMEOUT) {
      return false;
    }
  }
}

void CaseWatchdog::EndTheProgram() {
  std::string where;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    where = m_where;
  }
  // TerminateProcess ends the process at once, running no atexit handlers or static destructors
  // that could wait on what the hung case holds. ExitProcess is declared as not returning, which
  // backs [[noreturn]].
  WriteToStandardError("\n[ TIMEOUT  ] " + where + ": still running after " +
                       std::to_string(m_limitMs / kMsPerSecond) + " s (" + kLimitVariable +
                       "); the test program is ended here\n");
  ::TerminateProcess(::GetCurrentProcess(), kTimedOutExitCode);
  ::ExitProcess(kTimedOutExitCode);
}
