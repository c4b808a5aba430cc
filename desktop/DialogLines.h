#pragma once
// The dialog's lines that change on their own: read out as they change, and
// those that show folder paths drawn as written.
#include <windows.h>

#include <initializer_list>

class DialogLines {
 public:
  // Controls `ids` of `dialog` become polite live regions.
  static void MarkLiveRegions(HWND dialog, std::initializer_list<int> ids);
  // Controls `ids` of `dialog` show an "&" as it is written: "R&D" is a
  // folder's name there, not an access key.
  static void ShowAmpersandsAsWritten(HWND dialog, std::initializer_list<int> ids);
};
