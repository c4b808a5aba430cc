#include "device/TimerResolution.h"

#include <mmsystem.h>

void TimerResolution::Begin() {
  if (m_held) return;
  m_held = ::timeBeginPeriod(kMilliseconds) == TIMERR_NOERROR;
}

void TimerResolution::End() {
  if (!m_held) return;
  ::timeEndPeriod(kMilliseconds);
  m_held = false;
}
