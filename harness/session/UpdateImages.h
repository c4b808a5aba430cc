#pragma once
// Update files for the tests, the bench and the demo, all made by ImageBytes:
// a valid image (marker, send flag, start command and payload from a seed),
// and bad ones made from it.
#include <initializer_list>
#include <string>

#include "harness/support/Bytes.h"

// The whole image in memory.
Bytes MakeImage(size_t payloadSize, unsigned seed, unsigned char sendFlag = 1);
// The same bytes as MakeImage, written to `path` a block at a time; false when
// the file was not written whole.
bool WriteImageFile(const std::string& path, size_t payloadSize, unsigned seed,
                    unsigned char sendFlag = 1);

// The first `size` bytes: an image cut short, or what a device holds that
// stopped taking a run's bytes there.
Bytes Truncated(Bytes image, size_t size);
// The image with another first byte.
Bytes Marked(Bytes image, unsigned char marker);

Bytes Concat(std::initializer_list<Bytes> parts);
