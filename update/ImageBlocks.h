#pragma once
// The run's two warm image blocks (update/ImageBlock.h): the image being
// sent is in one, and the next image is read into the other, the one the
// image before last used. Kept from stage to stage, and under /repeat from
// device to device; released when the run, or the bench, ends.
#include "update/ImageBlock.h"

class ImageBlocks {
 public:
  // The block the next image is read into: never the one being sent.
  ImageBlock& ForNext() { return m_blocks[m_next]; }
  // The image read into ForNext() is the one now sent; the other block is
  // the next image's.
  void Taken() {
    m_sending = m_next;
    m_next = 1 - m_next;
  }
  // The block of the image sent last.
  ImageBlock& Sending() { return m_blocks[m_sending]; }
  void Release() {
    for (ImageBlock& block : m_blocks) block.Release();
  }

 private:
  ImageBlock m_blocks[2];
  int m_next = 0;
  int m_sending = 1;
};
