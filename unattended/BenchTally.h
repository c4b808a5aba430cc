#pragma once
// A bench's devices updated and failed, in the dialog's hidden spare line:
// shown under /repeat only, moved beside the status line and made tall
// enough for two lines, so that a start without /repeat keeps the dialog as
// its template has it.
#include <windows.h>

class BenchTally {
 public:
  // `dialog` holds the spare line `lineId`.
  static void Show(HWND dialog, int lineId, unsigned updated, unsigned failed);

 private:
  // Where the tally goes, in dialog units: right of the status line, its
  // two lines high.
  static constexpr RECT kPlace = {184, 86, 184 + 55, 86 + 21};
};
