#pragma once
// One warm image block: the heap block an update image is read into, kept
// from image to image. The first touch of a fresh page costs microseconds
// (more under Wine), and a fresh block per image pays it for every page on
// the way to the image's start command; a kept block's pages are touched
// already. It grows when an image does not fit and keeps its size until it
// is released.
#include <windows.h>

#include "base/UniqueResource.h"

class ImageBlock {
 public:
  ImageBlock() = default;
  ImageBlock(const ImageBlock&) = delete;
  ImageBlock& operator=(const ImageBlock&) = delete;

  // Room for `bytes`: the block as it is when they fit, else a larger one
  // (what it held is not kept). nullptr when that cannot be had; the block
  // is then empty.
  BYTE* Reserve(DWORD bytes);
  BYTE* Data() const { return static_cast<BYTE*>(m_block.get()); }
  DWORD Capacity() const { return m_capacity; }
  void Release();
  // A write the system may still read from was left in flight: the block is
  // left to it, neither freed nor used again; the next Reserve takes a new
  // one.
  void LeaveToSystem();

 private:
  UniqueHeapBlock m_block;
  DWORD m_capacity = 0;
};
