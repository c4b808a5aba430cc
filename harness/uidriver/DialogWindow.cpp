/*
 * Reads and drives a dialog window of another process. Control texts come from WM_GETTEXTLENGTH
 * and WM_GETTEXT sends bounded by kSendTimeoutMs and are turned from UTF-16 into UTF-8 by Utf8Of;
 * the caption alone is read with GetWindowTextW. Controls are found by walking the direct children
 * in z-order. Each action (click, system command, Escape) is posted rather than sent, so it
 * returns before the dialog has handled it. Each method first checks Exists, since the window may
 * have closed since it was found.
 */
#include "harness/uidriver/DialogWindow.h"

#include <vector>

#include "harness/uidriver/WindowCapture.h"

namespace uidriver {
namespace {

// SMTO_ABORTIFHUNG returns at once from a window the system already counts as hung, rather than
// waiting out the timeout; SMTO_BLOCK keeps this thread from handling other sent messages
// meanwhile.
constexpr UINT kSendFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
constexpr int kLowWordMask = 0xFFFF;
// Key message lParam: repeat count 1; key-up adds "was down" and "released".
constexpr LPARAM kRepeatOnce = 1;
constexpr LPARAM kKeyUpFlags = (LPARAM{1} << 30) | (LPARAM{1} << 31);
constexpr int kScanCodeShift = 16;

bool SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& result) {
  return ::SendMessageTimeoutW(window, message, wParam, lParam, kSendFlags, kSendTimeoutMs,
                               &result) != 0;
}

// Asks the dialog's user-interface thread which window has the keyboard focus. Falls back to the
// dialog itself when the thread is unknown, nothing has the focus, or the focus lies outside this
// dialog.
HWND FocusedControlOf(HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  DWORD thread = ::GetWindowThreadProcessId(dialog, nullptr);
  if (thread && ::GetGUIThreadInfo(thread, &info) && info.hwndFocus &&
      ::IsChild(dialog, info.hwndFocus)) {
    return info.hwndFocus;
  }
  return dialog;
}

}  // namespace

std::string Utf8Of(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  // The first call, with no buffer, returns the number of bytes needed. The second fills a string
  // of exactly that size with no terminator, since the input length is given explicitly.
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  // A failed conversion gives an empty string, the same result as an empty text.
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], size, nullptr, nullptr);
  return utf8;
}

std::optional<std::wstring> ReadWideWindowText(HWND window) {
  if (!window) return std::nullopt;
  DWORD_PTR length = 0;
  if (!SendBounded(window, WM_GETTEXTLENGTH, 0, 0, length)) return std::nullopt;
  // One extra element for the terminator that WM_GETTEXT writes. If the text grows between the two
  // sends, it is cut to fit this buffer.
  std::vector<wchar_t> text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendBounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                   copied)) {
    return std::nullopt;
  }
  // copied is clamped to the buffer, so a reply larger than the buffer still yields at most size -
  // 1 characters.
  return std::wstring(text.data(), copied < text.size() ? copied : text.size() - 1);
}

std::optional<std::string> ReadWindowText(HWND window) {
  const std::optional<std::wstring> wide = ReadWideWindowText(window);
  if (!wide) return std::nullopt;
  return Utf8Of(*wide);
}

bool DialogWindow::Exists() const { return m_window && ::IsWindow(m_window); }

std::optional<std::wstring> DialogWindow::WideCaption() const {
  if (!Exists()) return std::nullopt;
  // Reading another process's caption sends no message, so it answers even
  // while that process is busy.
  int length = ::GetWindowTextLengthW(m_window);
  // A failing length call (0) still gives a one-element buffer, so GetWindowTextW always has room
  // for its terminator.
  std::vector<wchar_t> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  int copied = ::GetWindowTextW(m_window, text.data(), static_cast<int>(text.size()));
  return std::wstring(text.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

std::optional<std::string> DialogWindow::Caption() const {
  const std::optional<std::wstring> wide = WideCaption();
  if (!wide) return std::nullopt;
  return Utf8Of(*wide);
}

HWND DialogWindow::Picture() const {
  if (!Exists()) return nullptr;
  for (HWND child = ::GetWindow(m_window, GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if ((::GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return child;
  }
  return nullptr;
}

HWND DialogWindow::Control(int id) const {
  if (!Exists()) return nullptr;
  for (HWND child = ::GetWindow(m_window, GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Only the low 16 bits are compared, so an id stored as -1 still matches 0xFFFF: (-1 & 0xFFFF)
    // == 0xFFFF.
    if ((::GetWindowLongPtrA(child, GWLP_ID) & kLowWordMask) == (id & kLowWordMask)) return child;
  }
  return nullptr;
}

std::optional<std::string> DialogWindow::ControlText(int id) const {
  HWND control = Control(id);
  if (!control) return std::nullopt;
  return ReadWindowText(control);
}

std::optional<std::wstring> DialogWindow::WideControlText(int id) const {
  HWND control = Control(id);
  if (!control) return std::nullopt;
  return ReadWideWindowText(control);
}

std::optional<bool> DialogWindow::IsControlEnabled(int id) const {
  HWND control = Control(id);
  if (!control) return std::nullopt;
  return ::IsWindowEnabled(control) != FALSE;
}

std::optional<bool> DialogWindow::IsControlVisible(int id) const {
  HWND control = Control(id);
  if (!control) return std::nullopt;
  return ::IsWindowVisible(control) != FALSE;
}

bool DialogWindow::Click(int id) const {
  if (!Exists()) return false;
  // lParam carries the control's handle, as a real click does. When no such control exists it is
  // null, and the message is still posted.
  return ::PostMessageA(m_window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Control(id))) != FALSE;
}

bool DialogWindow::SysCommand(UINT command) const {
  return Exists() && ::PostMessageA(m_window, WM_SYSCOMMAND, command, 0) != FALSE;
}

bool DialogWindow::PressEscape() const {
  if (!Exists()) return false;
  HWND target = FocusedControlOf(m_window);
  LPARAM scanCode = static_cast<LPARAM>(::MapVirtualKeyA(VK_ESCAPE, MAPVK_VK_TO_VSC))
                    << kScanCodeShift;
  // lParam holds repeat count 1 in bits 0-15 and the scan code from bit 16 up.
  if (!::PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, kRepeatOnce | scanCode)) return false;
  // The key-down alone closes a dialog, and its process may end before the
  // key-up is posted: a window gone by then has had its key.
  return ::PostMessageA(target, WM_KEYUP, VK_ESCAPE, kRepeatOnce | scanCode | kKeyUpFlags) ||
         !::IsWindow(target);
}

bool DialogWindow::CloseBox() const { return SysCommand(SC_CLOSE); }

bool DialogWindow::WaitUntilClosed(DWORD timeoutMs) const {
  // Polls every kPollIntervalMs and is true as soon as the handle is no longer a window.
  return WaitUntil([this] { return !Exists(); }, timeoutMs);
}

PixelImage DialogWindow::Capture() const {
  return Exists() ? CaptureWindow(m_window) : PixelImage();
}

bool DialogWindow::SaveScreenshot(const std::string& pngPath) const {
  return Exists() && SaveWindowPng(m_window, pngPath);
}

}  // namespace uidriver
