#pragma once
// The end of a start that the program refuses before its dialog opens: the
// box it shows when one is expected, pressed away, then its exit, with an
// eye meanwhile for a box that was not expected.
#include <windows.h>

#include <string>

#include "harness/uidriver/AppProcess.h"
#include "harness/uidriver/Poll.h"

namespace uidriver {

struct RefusedStart {
  bool sawBox = false;
  std::string boxText;
  // The main dialog was open beside the expected box.
  bool dialogBesideBox = false;
  bool ended = false;
  DWORD exitCode = 0;
};

RefusedStart AwaitRefusedStart(const AppProcess& app, bool boxExpected, DWORD timeoutMs);

}  // namespace uidriver
