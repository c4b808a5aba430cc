#include "update/ImageBlock.h"

namespace {
// Sizes are rounded up to this, so that images a few bytes apart share one
// block.
constexpr DWORD kGrain = 64 * 1024;
}  // namespace

BYTE* ImageBlock::Reserve(DWORD bytes) {
  if (m_block && bytes <= m_capacity) return Data();
  Release();
  // Rounded up only where the sum stays in 32 bits: the size is a file's,
  // which may be just below 4 GiB.
  const DWORD rounded = bytes <= MAXDWORD - kGrain ? (bytes + kGrain - 1) / kGrain * kGrain : bytes;
  const DWORD size = rounded ? rounded : kGrain;
  m_block.reset(::HeapAlloc(::GetProcessHeap(), 0, size));
  if (m_block) m_capacity = size;
  return Data();
}

void ImageBlock::Release() {
  m_block.reset();
  m_capacity = 0;
}

void ImageBlock::LeaveToSystem() {
  m_block.release();
  m_capacity = 0;
}
