#pragma once
// Keeps the system from going to sleep while an update runs: a sleep in the
// middle of an image leaves the device with half of it. The display may still
// turn off. Held by the thread that runs the update; given back on every way
// out of the run.
#include "base/HeldState.h"

struct KeepAwakeTraits {
  using State = bool;
  static State None() { return false; }
  static State Begin();
  static void End(State);
};
using KeepAwake = HeldState<KeepAwakeTraits>;
