#pragma once
// The dialog's presence timer: the presence watch probes the device at each
// tick and sets the next one; the update run sets it to the attached period
// as each image starts.
#include <windows.h>

namespace presence {
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kFirstProbeDelayMs = 100;
constexpr UINT kAttachedPeriodMs = 1000;
constexpr UINT kDetachedPeriodMs = 800;
}  // namespace presence
