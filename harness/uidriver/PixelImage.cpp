/*
 * Stores a picture as one flat vector in row-major order, with pixel (x, y) at index y * width +
 * x.
 */
#include "harness/uidriver/PixelImage.h"

#include <cstddef>

namespace uidriver {

// Negative sizes are clamped to 0, which leaves the vector empty and makes Empty() true.
PixelImage::PixelImage(int width, int height)
    : m_width(width > 0 ? width : 0),
      m_height(height > 0 ? height : 0),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height)) {}

// Expects x in [0, Width()) and y in [0, Height()).
std::uint32_t PixelImage::Pixel(int x, int y) const {
  return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                  static_cast<std::size_t>(x)];
}

void PixelImage::SetPixel(int x, int y, std::uint32_t rgb) {
  m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
           static_cast<std::size_t>(x)] = rgb;
}

// Points at the first of the row's Width() consecutive pixels, for filling a whole row at once.
std::uint32_t* PixelImage::Row(int y) {
  return m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
}

}  // namespace uidriver
