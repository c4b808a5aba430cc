/*
 * Looks up the exit-code table: a code's meaning by linear search, a box's icon, and the usage
 * list.
 */
#include "update/RunEnd.h"

#include <string>

const char* ExitCodeMeaning(ExitCode code) {
  for (const ExitCodeRow& row : kExitCodes) {
    if (row.code == code) return row.meaning;
  }
  return "";
}

UINT BoxTypeOf(EndShown shown) { return shown == EndShown::kStopBox ? MB_ICONSTOP : MB_OK; }

const char* ExitCodeList() {
  // Built once, on the first call; the returned pointer then stays valid for the program's life.
  static const std::string list = [] {
    std::string text;
    for (const ExitCodeRow& row : kExitCodes) {
      text += std::to_string(static_cast<int>(row.code)) + "  " + row.meaning + "\n";
    }
    return text;
  }();
  return list.c_str();
}
