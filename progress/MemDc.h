#pragma once
// An off-screen surface over the clip box of a target DC: draw on it, and its
// destruction copies the drawing to the target with one BitBlt. On a printer
// DC it draws straight to the target instead: the bar is never printed, the
// branch is kept as the original class has it.
#include "base/SelectedObject.h"
#include "base/UniqueResource.h"
#include "framework/Dc.h"

class CMemDC : public CDC {
 public:
  explicit CMemDC(CDC* target);
  ~CMemDC() override;

 private:
  CDC* m_pDC;
  RECT m_rect{};
  BOOL m_bMemDC;
  // Declared in the order they are made, so that they go in reverse: the
  // bitmap leaves the DC before it is freed, and the DC goes last.
  UniqueMemoryDc m_memoryDc;
  UniqueBitmap m_bitmap;
  SelectedObject m_selectedBitmap;
};
