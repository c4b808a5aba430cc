// The dialog's look for its bar: colours that the gradient painter shows as
// whole steps, with a percentage that stands out from every band and from the
// background.
#include "app/ProgressLook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {
int Channel(COLORREF colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }
int Span(int shift) { return Channel(kProgressEnd, shift) - Channel(kProgressStart, shift); }
constexpr int kShifts[] = {0, 8, 16};  // red, green, blue

TEST(ProgressLook, ItsColoursMakeWholeBandsAndAReadableText) {
  int bands = 0;
  for (int shift : kShifts) bands = std::max(bands, std::abs(Span(shift)));
  // Equal ends would paint the flat background only.
  ASSERT_GT(bands, 0);
  for (int shift : kShifts) EXPECT_EQ(Span(shift) % bands, 0) << "channel at bit " << shift;
  for (int band = 0; band < bands; ++band) {
    const COLORREF colour = RGB(Channel(kProgressStart, 0) + band * Span(0) / bands,
                                Channel(kProgressStart, 8) + band * Span(8) / bands,
                                Channel(kProgressStart, 16) + band * Span(16) / bands);
    EXPECT_NE(colour, kProgressText) << "band " << band;
  }
  EXPECT_NE(kProgressText, ::GetSysColor(COLOR_BTNFACE));
  EXPECT_LT(kProgressLower, kProgressUpper);
}
}  // namespace
