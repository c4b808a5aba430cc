#pragma once
// The look the main dialog gives its progress bar, at start-up and before
// each stage: the bar's only colours.
#include <windows.h>

#include "update/ImageSender.h"

constexpr int kProgressLower = 0;
// The sender's units: a hundredth of the payload each.
constexpr int kProgressUpper = static_cast<int>(kProgressUnits);
constexpr COLORREF kProgressStart = RGB(0, 128, 128);
constexpr COLORREF kProgressEnd = RGB(0, 0, 128);
constexpr COLORREF kProgressText = RGB(0, 128, 0);
