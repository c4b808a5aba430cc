/*
 * Requests and lifts a stay-awake state; m_held, set only on success, turns repeat calls into
 * no-ops.
 */
#include "app/KeepAwake.h"

#include <windows.h>

void KeepAwake::Hold() {
  if (m_held) return;
  m_held = ::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
}

void KeepAwake::Release() {
  if (!m_held) return;
  ::SetThreadExecutionState(ES_CONTINUOUS);
  m_held = false;
}
