#pragma once
// Asks for a one-millisecond system timer while the program waits on the
// device, so that a wait of one millisecond lasts one and not a whole timer
// tick (15.6 ms on a stock Windows). Held from Begin until End or
// destruction; End also before ExitProcess, which runs no destructor.
#include <windows.h>

#include "base/HeldState.h"

struct TimerResolutionTraits {
  using State = bool;
  static State None() { return false; }
  static State Begin();
  static void End(State);

  static constexpr UINT kMilliseconds = 1;
};
using TimerResolution = HeldState<TimerResolutionTraits>;
