#include "app/SessionEndBlock.h"

namespace {
// The shutdown screen shows a reason of one line; the stage texts are short.
constexpr int kReasonChars = 256;
}  // namespace

void SessionEndBlock::Block(HWND window, const char* reason) {
  Unblock();
  m_window = window;
  wchar_t wide[kReasonChars] = {};
  // A text that does not convert still blocks, with an empty reason.
  ::MultiByteToWideChar(CP_UTF8, 0, reason, -1, wide, kReasonChars - 1);
  ::ShutdownBlockReasonCreate(window, wide);
}

void SessionEndBlock::Unblock() {
  if (!m_window) return;
  ::ShutdownBlockReasonDestroy(m_window);
  m_window = nullptr;
}
