#pragma once
// The dialog at the resolution of its screen. The system scales the
// template's fonts and controls; the banner, a bitmap, is scaled here, and
// again when the window moves to a screen of another resolution.
#include <windows.h>

#include "base/UniqueResource.h"

// The resolution at which a window is shown, in dots per inch: the
// window's own where the system knows it per window (Windows 10 1607 and
// later), else the screen's.
UINT WindowDpi(HWND window);

// A length in 96-DPI pixels at `dpi`.
int ScaleToDpi(int length, UINT dpi);

// The dialog's first picture control (a static with SS_BITMAP), or null.
HWND PictureControlOf(HWND dialog);

class ScaledBanner {
 public:
  ScaledBanner() = default;
  ScaledBanner(const ScaledBanner&) = delete;
  ScaledBanner& operator=(const ScaledBanner&) = delete;
  ~ScaledBanner() = default;

  // Shows bitmap `bitmapId` in the picture static `control` at the
  // resolution of its window; at 96 DPI the template's own picture stays.
  void Fit(HWND control, UINT bitmapId);
  // Gives the static its template picture back before it is destroyed, so
  // that ours is freed while nothing shows it.
  void Restore();

 private:
  HWND m_control = nullptr;
  // The static's own picture while ours is shown; the static keeps it.
  HBITMAP m_original = nullptr;
  UniqueBitmap m_scaled;
};
