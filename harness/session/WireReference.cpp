/*
 * Builds, from the reference constants alone, the bytes and the write sizes the emulated device
 * should see for an image, so tests can hold them against what it really received.
 */
#include "harness/session/WireReference.h"

#include <cstring>

namespace wire {

Bytes Request() { return Bytes{kRequestByte}; }

Bytes OnTheWire(const Bytes& image) {
  const size_t payload = image.size() - kPayloadOffset;
  Bytes wire(kStartCommandBytes + payload);
  std::memcpy(wire.data(), image.data(), kStartCommandBytes);
  if (payload)
    std::memcpy(wire.data() + kStartCommandBytes, image.data() + kPayloadOffset, payload);
  return wire;
}

std::vector<size_t> WriteSizes(const Bytes& image) {
  std::vector<size_t> sizes{kStartCommandBytes};
  // A 5000-byte image leaves 3976 payload bytes, so the writes are 20, 2048 and 1928.
  for (size_t left = image.size() - kPayloadOffset; left > 0;) {
    const size_t chunk = left < kChunkBytes ? left : kChunkBytes;
    sizes.push_back(chunk);
    left -= chunk;
  }
  return sizes;
}

}  // namespace wire
