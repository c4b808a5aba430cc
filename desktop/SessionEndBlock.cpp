#include "desktop/SessionEndBlock.h"

namespace {
// The shutdown screen shows a reason of one line; the stage texts are short.
constexpr int kReasonChars = 256;
}  // namespace

HWND SessionEndBlockTraits::Begin(HWND window, const char* reason) {
  wchar_t wide[kReasonChars] = {};
  // A text that does not convert still blocks, with an empty reason.
  ::MultiByteToWideChar(CP_UTF8, 0, reason, -1, wide, kReasonChars - 1);
  ::ShutdownBlockReasonCreate(window, wide);
  return window;
}

void SessionEndBlockTraits::End(HWND window) { ::ShutdownBlockReasonDestroy(window); }
