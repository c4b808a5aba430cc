#include "unattended/OneCopy.h"

#include <utility>

namespace {
constexpr char kWindowMark[] = "Quelvo.Updater.MainWindow";

BOOL CALLBACK FindMarkedWindow(HWND window, LPARAM found) {
  if (!::GetPropA(window, kWindowMark)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}
}  // namespace

bool OneCopy::Take() {
  UniqueHandle mutex(::CreateMutexA(nullptr, FALSE, kOneCopyMutexName));
  // Read at once, before any other call can change it.
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED)) return false;
  m_mutex = std::move(mutex);
  return true;
}

void OneCopy::MarkWindow(HWND window) {
  // Any non-null value marks it.
  ::SetPropA(window, kWindowMark, reinterpret_cast<HANDLE>(window));
}

void OneCopy::UnmarkWindow(HWND window) { ::RemovePropA(window, kWindowMark); }

bool OneCopy::BringRunningCopyToFront() {
  HWND window = nullptr;
  ::EnumWindows(&FindMarkedWindow, reinterpret_cast<LPARAM>(&window));
  if (!window) return false;
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  // A box of that copy's goes on top of its dialog, which it has disabled.
  ::SetForegroundWindow(::GetLastActivePopup(window));
  return true;
}
