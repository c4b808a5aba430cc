#include "harness/session/ImageBytes.h"

#include "update/UpdateFile.h"

namespace {
// A linear congruential generator: fast, and the bytes need only look unlike
// a pattern and differ from seed to seed.
constexpr unsigned kSeedSpread = 2654435761u;
constexpr unsigned kMultiplier = 1103515245u;
constexpr unsigned kIncrement = 12345u;
constexpr unsigned kByteShift = 16;
}  // namespace

ImageBytes::ImageBytes(size_t payloadSize, unsigned seed, unsigned char sendFlag)
    : m_size(kImageHeaderSize + payloadSize),
      m_state(seed * kSeedSpread + 1),
      m_sendFlag(sendFlag) {}

void ImageBytes::Next(unsigned char* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = ByteAt(m_offset++);
}

unsigned char ImageBytes::ByteAt(size_t offset) {
  if (offset == kMarkerOffset) return kImageMarker;
  if (offset == kSendFlagOffset) return m_sendFlag;
  if (offset < kStartCommandSize || offset >= kImageHeaderSize) return Drawn();
  return kNeverSent;
}

unsigned char ImageBytes::Drawn() {
  m_state = m_state * kMultiplier + kIncrement;
  return static_cast<unsigned char>(m_state >> kByteShift);
}
