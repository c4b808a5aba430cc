#pragma once
// The look the main dialog gives its progress bar, at start-up and before
// each stage: the bar's only colours.
#include <windows.h>

#include "progress/GradientProgressCtrl.h"
#include "update/ImageSender.h"

constexpr int kProgressLower = 0;
// The sender's units: a hundredth of the payload each.
constexpr int kProgressUpper = static_cast<int>(kProgressUnits);
constexpr COLORREF kProgressStart = RGB(0, 128, 128);
constexpr COLORREF kProgressEnd = RGB(0, 0, 128);
constexpr COLORREF kProgressText = RGB(0, 128, 0);

// The six calls that give `bar` its look, its position at the lower end.
inline void ApplyProgressLook(CGradientProgressCtrl& bar) {
  bar.SetRange(kProgressLower, kProgressUpper);
  bar.SetPos(kProgressLower);
  bar.SetShowPercent(TRUE);
  bar.SetStartColor(kProgressStart);
  bar.SetEndColor(kProgressEnd);
  bar.SetTextColor(kProgressText);
}
