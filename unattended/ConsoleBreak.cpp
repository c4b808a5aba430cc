#include "unattended/ConsoleBreak.h"

#include <atomic>

namespace {
// The handler has no parameter of its own: what it needs is the process's.
std::atomic<HWND> g_window{nullptr};
std::atomic<bool> g_begun{false};
// An event that came before there was a window to post it to; 0: none.
std::atomic<DWORD> g_pending{0};
constexpr DWORD kNoEvent = 0xFFFFFFFF;
// Set once the program has recorded its end; made once, never closed, since
// a handler may wait on it after the ConsoleBreak is gone.
HANDLE EndedEvent() {
  static const HANDLE ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return ended;
}
// After the end is recorded: time for the process to end by itself, with its
// own exit code, before the system ends it with the code of a break.
constexpr DWORD kOwnExitMs = 500;
}  // namespace

ConsoleBreak::~ConsoleBreak() {
  if (!g_begun.exchange(false)) return;
  ::SetConsoleCtrlHandler(Handle, FALSE);
  g_window.store(nullptr);
}

bool ConsoleBreak::Begin() {
  if (!EndedEvent() || g_begun.load()) return false;
  ::ResetEvent(EndedEvent());
  g_pending.store(kNoEvent);
  g_window.store(nullptr);
  if (!::SetConsoleCtrlHandler(Handle, TRUE)) return false;
  g_begun.store(true);
  return true;
}

void ConsoleBreak::SendTo(HWND window) {
  g_window.store(window);
  const DWORD pending = g_pending.exchange(kNoEvent);
  if (pending != kNoEvent) ::PostMessageW(window, kMessage, pending, 0);
}

void ConsoleBreak::ProgramEnded() {
  if (EndedEvent()) ::SetEvent(EndedEvent());
}

BOOL WINAPI ConsoleBreak::Handle(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      break;
    default:
      // A log-off or shutdown reaches the dialog as a session end.
      return FALSE;
  }
  const HWND window = g_window.load();
  if (window) {
    ::PostMessageW(window, kMessage, event, 0);
  } else {
    g_pending.store(event);
  }
  if (event != CTRL_CLOSE_EVENT) return TRUE;
  // Returning lets the system end the process: not before the end is
  // recorded.
  if (::WaitForSingleObject(EndedEvent(), kCloseHoldMs) == WAIT_OBJECT_0) ::Sleep(kOwnExitMs);
  return TRUE;
}

const char* ConsoleBreak::NameOf(WPARAM event) {
  if (event == CTRL_C_EVENT) return "Ctrl+C";
  if (event == CTRL_BREAK_EVENT) return "Ctrl+Break";
  return "its close";
}
