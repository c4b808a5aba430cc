/*
 * Finds a window's DPI, scales 96-DPI lengths, and keeps a DPI-sized copy of a bitmap resource in
 * a dialog's picture static. Fit loads the resource at its own size to learn that size, loads it
 * again stretched by ScaleToDpi, and swaps the stretched copy into the static. Restore puts the
 * static's first picture back and frees the copy. A Fit at 96 DPI restores rather than loading.
 */
#include "desktop/DpiScale.h"

namespace {
constexpr UINT kBaseDpi = 96;

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);

// Looked up once and kept in a function-local static; null where user32 lacks the export, which
// sends WindowDpi to the screen's DPI.
GetDpiForWindowCall PerWindowDpiCall() {
  // Absent before Windows 10 1607.
  static const GetDpiForWindowCall call =
      reinterpret_cast<GetDpiForWindowCall>(reinterpret_cast<void*>(
          ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return call;
}

UINT ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  // A failed GetDC or a zero from GetDeviceCaps falls back to 96, so the result is never zero.
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}
}  // namespace

UINT WindowDpi(HWND window) {
  if (GetDpiForWindowCall call = PerWindowDpiCall()) {
    const UINT dpi = call(window);
    if (dpi > 0) return dpi;
  }
  return ScreenDpi();
}

int ScaleToDpi(int length, UINT dpi) {
  // MulDiv rounds to nearest: a width of 150 at 144 DPI gives 150*144/96 = 225, and at 120 DPI
  // 187.5 becomes 188.
  return ::MulDiv(length, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

HWND PictureControlOf(HWND dialog) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if ((::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return child;
  }
  return nullptr;
}

void ScaledBanner::Fit(HWND control, UINT bitmapId) {
  if (!control) return;
  const UINT dpi = WindowDpi(control);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (dpi == kBaseDpi) {
    Restore();
    return;
  }
  // The bitmap's own size is its size at 96 DPI.
  UniqueBitmap natural(static_cast<HBITMAP>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, 0)));
  BITMAP size{};
  if (!natural || !::GetObjectW(natural.get(), sizeof size, &size)) return;
  UniqueBitmap scaled(static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(bitmapId),
                                                        IMAGE_BITMAP, ScaleToDpi(size.bmWidth, dpi),
                                                        ScaleToDpi(size.bmHeight, dpi), 0)));
  if (!scaled) return;
  HBITMAP previous = reinterpret_cast<HBITMAP>(
      ::SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled.get())));
  // Only the first Fit since the last Restore records the control and its picture. On a later Fit,
  // `previous` is our own earlier bitmap, and it must not replace the template's picture that
  // Restore gives back.
  if (!m_control) {
    m_control = control;
    m_original = previous;
  }
  // The bitmap this call replaced, if we made it, is freed here.
  m_scaled = std::move(scaled);
}

void ScaledBanner::Restore() {
  if (!m_control) return;
  ::SendMessageW(m_control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_original));
  m_control = nullptr;
  m_original = nullptr;
  m_scaled.reset();
}
