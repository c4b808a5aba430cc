#pragma once
// While an image is on its way to the device, the session must not end under
// it: the shutdown screen shows why (the stage's text), and the window
// answers WM_QUERYENDSESSION with FALSE while it is held. Begin takes the
// window and the reason.
#include <windows.h>

#include "base/HeldState.h"

struct SessionEndBlockTraits {
  using State = HWND;  // the window that gave the reason
  static State None() { return nullptr; }
  static State Begin(HWND window, const char* reason);
  static void End(State window);
};
using SessionEndBlock = HeldState<SessionEndBlockTraits>;
