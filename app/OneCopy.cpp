#include "app/OneCopy.h"

#include <utility>

namespace {
// "Global": one copy for the machine, not one per signed-in user.
constexpr char kMutexName[] = "Global\\Quelvo.Updater.OneCopy";
constexpr char kWindowMark[] = "Quelvo.Updater.MainWindow";

BOOL CALLBACK FindMarkedWindow(HWND window, LPARAM found) {
  if (!::GetPropA(window, kWindowMark)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}
}  // namespace

bool OneCopy::Take() {
  UniqueHandle mutex(::CreateMutexA(nullptr, FALSE, kMutexName));
  // Read at once, before any other call can change it.
  const bool heldElsewhere = !mutex || ::GetLastError() == ERROR_ALREADY_EXISTS;
  if (heldElsewhere) return false;
  m_mutex = std::move(mutex);
  return true;
}

void OneCopy::MarkWindow(HWND window) {
  // Any non-null value marks it.
  ::SetPropA(window, kWindowMark, reinterpret_cast<HANDLE>(window));
}

void OneCopy::UnmarkWindow(HWND window) { ::RemovePropA(window, kWindowMark); }

void OneCopy::BringRunningCopyToFront() {
  HWND window = nullptr;
  ::EnumWindows(&FindMarkedWindow, reinterpret_cast<LPARAM>(&window));
  if (!window) return;
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  // A box of that copy's goes on top of its dialog, which it has disabled.
  ::SetForegroundWindow(::GetLastActivePopup(window));
}
