#pragma once
// The dialog's presence timer: the presence watch probes the device at each
// tick and sets the next one; the update run sets it to the attached period
// as each image starts. A device change that the system tells of brings the
// next tick forward.
#include <windows.h>

namespace presence {
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kFirstProbeDelayMs = 100;
constexpr UINT kAttachedPeriodMs = 1000;
constexpr UINT kDetachedPeriodMs = 800;
// A bench waiting for its next device probes this often while none is
// attached, so that a device is picked up soon after it is plugged in.
constexpr UINT kBenchDetachedPeriodMs = 100;
// A device change the system tells of brings the next tick this close; the
// notifications of one plug-in come within it and bring one probe.
constexpr UINT kDeviceChangeDelayMs = 20;
}  // namespace presence
