/*
 * Begin asks Windows for a one-millisecond timer and reports success; End releases it.
 */
#include "device/TimerResolution.h"

#include <mmsystem.h>

bool TimerResolutionTraits::Begin() { return ::timeBeginPeriod(kMilliseconds) == TIMERR_NOERROR; }

void TimerResolutionTraits::End(bool) { ::timeEndPeriod(kMilliseconds); }
