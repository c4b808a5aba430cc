/*
 * Copies a rectangle of the screen into a PixelImage by drawing the screen's device context into a
 * top-down 32-bit DIB section and copying its rows out. CaptureWindow feeds the window's screen
 * rectangle into CaptureScreenRect, and SaveWindowPng writes that result to a PNG. Any failed step
 * gives an empty image.
 */
#include "harness/uidriver/WindowCapture.h"

#include <cstring>

#include "base/SelectedObject.h"
#include "base/UniqueResource.h"
#include "harness/uidriver/PngWriter.h"

namespace uidriver {
namespace {

constexpr WORD kBitsPerPixel = 32;

// The screen's device context, given back to the system when done.
class ScreenDc {
 public:
  ScreenDc() : m_dc(::GetDC(nullptr)) {}
  // A null DC from GetDC is never released; every early return in CaptureScreenRect relies on this
  // destructor.
  ~ScreenDc() {
    if (m_dc) ::ReleaseDC(nullptr, m_dc);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return m_dc; }

 private:
  HDC m_dc;
};

BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // With a negative height, row 0 of the bits is the top screen row, so row y is copied straight
  // to image row y.
  info.bmiHeader.biHeight = -height;  // negative: rows run top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = kBitsPerPixel;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

PixelImage CaptureScreenRect(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Empty or inverted rectangles, e.g. left 50 and right 50, give an empty image before any GDI
  // object is made.
  if (width <= 0 || height <= 0) return PixelImage();

  ScreenDc screen;
  if (!screen.get()) return PixelImage();
  UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
  BITMAPINFO info = TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  UniqueBitmap bitmap(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap || !bits) return PixelImage();

  SelectedObject selected(memory.get(), bitmap.get());
  // CAPTUREBLT also copies layered windows lying over the rectangle.
  BOOL copied = ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), rect.left, rect.top,
                         SRCCOPY | CAPTUREBLT);
  ::GdiFlush();
  selected.Restore();
  if (!copied) return PixelImage();

  // A 32-bit DIB holds each pixel as blue, green, red, unused: 0x00RRGGBB.
  PixelImage image(width, height);
  const auto* source = static_cast<const unsigned char*>(bits);
  // 32-bit rows need no padding, so the stride is exactly width times 4. For a rectangle 100 by
  // 50, rows are 400 bytes and the last starts at byte 19600.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = image.Row(y);
    std::memcpy(row, source + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    for (int x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;
  }
  return image;
}

PixelImage CaptureWindow(HWND window) {
  RECT rect;
  if (!::GetWindowRect(window, &rect)) return PixelImage();
  return CaptureScreenRect(rect);
}

bool SaveWindowPng(HWND window, const std::string& path) {
  return SavePng(CaptureWindow(window), path);
}

}  // namespace uidriver
