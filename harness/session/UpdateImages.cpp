/*
 * Makes update images from ImageBytes, either whole in memory or streamed to a file, and derives
 * cut, remarked and joined images from them. Both paths draw the same bytes for the same size,
 * seed and flag.
 */
#include "harness/session/UpdateImages.h"

#include <windows.h>

#include "base/UniqueResource.h"
#include "harness/session/ImageBytes.h"

namespace {
// The file is written through a 1 MiB buffer, so memory stays bounded for payloads of any size.
constexpr size_t kWriteBlockBytes = 1024 * 1024;

bool WriteWhole(HANDLE file, const unsigned char* bytes, DWORD count) {
  DWORD written = 0;
  // A short write counts as a failure, as much as an error does.
  return ::WriteFile(file, bytes, count, &written, nullptr) && written == count;
}
}  // namespace

Bytes MakeImage(size_t payloadSize, unsigned seed, unsigned char sendFlag) {
  ImageBytes source(payloadSize, seed, sendFlag);
  Bytes image(source.Size());
  source.Next(image.data(), image.size());
  return image;
}

bool WriteImageFile(const std::string& path, size_t payloadSize, unsigned seed,
                    unsigned char sendFlag) {
  // CREATE_ALWAYS replaces a file that is already there; a share mode of 0 keeps others out while
  // it is written.
  UniqueHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  ImageBytes source(payloadSize, seed, sendFlag);
  Bytes block(kWriteBlockBytes);
  while (source.Left() > 0) {
    // For example, a 3 MiB payload fills three full blocks, and a last block holds the header's
    // worth of bytes.
    const size_t count = source.Left() < block.size() ? source.Left() : block.size();
    source.Next(block.data(), count);
    // A failed write returns with the file left as far as it got.
    if (!WriteWhole(file.get(), block.data(), static_cast<DWORD>(count))) return false;
  }
  return true;
}

// A `size` past the end pads the image with zero bytes.
Bytes Truncated(Bytes image, size_t size) {
  image.resize(size);
  return image;
}

Bytes Marked(Bytes image, unsigned char marker) {
  // The image must not be empty.
  image[0] = marker;
  return image;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
