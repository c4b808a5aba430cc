#pragma once
// The bytes of one made update image, in order and a block at a time, so that
// an image of any size can be written without being held whole: the marker,
// the send flag, start-command bytes drawn from a seed, the rest of the
// header set to a value that must never reach the device, then a payload
// drawn from the same seed.
#include <cstddef>

class ImageBytes {
 public:
  ImageBytes(size_t payloadSize, unsigned seed, unsigned char sendFlag);

  // Header and payload.
  size_t Size() const { return m_size; }
  size_t Left() const { return m_size - m_offset; }
  // Fills `out` with the next `count` bytes; count is at most Left().
  void Next(unsigned char* out, size_t count);

  // Header bytes past the start command: the device must never see one.
  static constexpr unsigned char kNeverSent = 0xEE;

 private:
  unsigned char ByteAt(size_t offset);
  unsigned char Drawn();

  size_t m_size;
  size_t m_offset = 0;
  unsigned m_state;
  unsigned char m_sendFlag;
};
