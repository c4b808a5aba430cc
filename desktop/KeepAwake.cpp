/*
 * Begin sets the continuous system-required flag; End keeps only ES_CONTINUOUS, which clears it.
 */
#include "desktop/KeepAwake.h"

#include <windows.h>

bool KeepAwakeTraits::Begin() {
  return ::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
}

void KeepAwakeTraits::End(bool) { ::SetThreadExecutionState(ES_CONTINUOUS); }
