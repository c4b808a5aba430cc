/*
 * Recognises message boxes among another process's dialogs by their child statics, and reads a
 * box's text and icon. Children are matched by class name, static type and the unnamed id 0xFFFF,
 * through one first-match walk over the direct children. The icon is told by capturing the screen
 * under the icon static and counting colours. That is why Icon raises the box first and retries
 * until it reads a known icon or the time is up.
 */
#include "harness/uidriver/MessageBoxWindow.h"

#include "harness/uidriver/WindowCapture.h"

namespace uidriver {
namespace {

constexpr char kDialogClass[] = "#32770";
constexpr char kStaticClass[] = "Static";
constexpr int kClassNameSize = 64;
constexpr int kLowWordMask = 0xFFFF;

bool HasClass(HWND window, const char* className) {
  char name[kClassNameSize] = "";
  ::GetClassNameA(window, name, kClassNameSize);
  // Compared without regard to case. A failed GetClassNameA leaves the buffer empty, which matches
  // neither class.
  return ::lstrcmpiA(name, className) == 0;
}

bool IsIconStatic(HWND child) {
  return HasClass(child, kStaticClass) &&
         (::GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

bool IsTextStatic(HWND child) {
  if (!HasClass(child, kStaticClass)) return false;
  switch (::GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      return true;
    default:
      return false;
  }
}

bool HasUnnamedId(HWND child) {
  return (::GetWindowLongPtrA(child, GWLP_ID) & kLowWordMask) == kUnnamedStaticId;
}

template <class Match>
HWND FindChild(HWND parent, Match match) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (match(child)) return child;
  }
  return nullptr;
}

}  // namespace

bool MessageBoxWindow::IsMessageBox(HWND window) {
  if (!HasClass(window, kDialogClass)) return false;
  HWND text = FindChild(window, [](HWND c) { return HasUnnamedId(c) && IsTextStatic(c); });
  HWND unnamedIcon = FindChild(window, [](HWND c) { return HasUnnamedId(c) && IsIconStatic(c); });
  return text && !unnamedIcon;
}

HWND MessageBoxWindow::TextControl() const {
  if (!Exists()) return nullptr;
  return FindChild(Handle(), [](HWND c) { return HasUnnamedId(c) && IsTextStatic(c); });
}

HWND MessageBoxWindow::IconControl() const {
  if (!Exists()) return nullptr;
  // The icon is matched by style and visibility alone, whatever its id; a hidden icon static is
  // passed over.
  return FindChild(Handle(), [](HWND c) { return IsIconStatic(c) && ::IsWindowVisible(c); });
}

std::optional<std::string> MessageBoxWindow::Text() const {
  HWND text = TextControl();
  if (!text) return std::nullopt;
  return ReadWindowText(text);
}

BoxIcon MessageBoxWindow::Icon(DWORD settleMs) const {
  BoxIcon icon = BoxIcon::kNone;
  // Its pixels come off the screen: keep other windows off it. Asynchronous,
  // so that a busy owner thread cannot block the test.
  if (Exists()) {
    ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
  }
  // The box may not have painted yet, or another window may briefly cover it.
  WaitUntil(
      [&] {
        HWND control = IconControl();
        RECT rect;
        // No icon control or no rectangle gives kNone. The wait then ends early only once the box
        // has closed; otherwise it keeps retrying until settleMs.
        if (!control || !::GetWindowRect(control, &rect)) {
          icon = BoxIcon::kNone;
          return !Exists();
        }
        icon = ClassifyIconPixels(CaptureScreenRect(rect));
        // kUnknown, for instance from a half-drawn or covered icon, keeps the polling going. When
        // settleMs runs out, the last reading is returned.
        return icon == BoxIcon::kExclamation || icon == BoxIcon::kStop;
      },
      settleMs);
  return icon;
}

}  // namespace uidriver
