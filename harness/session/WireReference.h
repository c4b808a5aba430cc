#pragma once
// What the device must receive, written apart from the product's constants on
// purpose so that a wrong constant there shows: the identification request
// "!", then for each image sent its first 20 bytes (the start command) and
// its payload, which begins at byte 1024, in writes of at most 2048 bytes.
#include <cstddef>
#include <vector>

#include "harness/support/Bytes.h"

namespace wire {

constexpr unsigned char kRequestByte = '!';
constexpr size_t kStartCommandBytes = 20;
constexpr size_t kPayloadOffset = 1024;
constexpr size_t kChunkBytes = 2048;

// The identification request: one write of its own.
Bytes Request();
// The start command, then the payload: what the device gets for `image`.
Bytes OnTheWire(const Bytes& image);
// The write sizes the device sees for `image`: the start command, then chunks.
std::vector<size_t> WriteSizes(const Bytes& image);

}  // namespace wire
