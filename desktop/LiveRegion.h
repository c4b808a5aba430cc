#pragma once
// Texts that change on their own (the status, stage and result lines) as
// polite live regions: a screen reader reads each new text out without the
// focus moving there, after what it is reading now.
#include <windows.h>
// windows.h must come first.
#include <oleacc.h>

#include "base/UniqueResource.h"

class LiveRegion {
 public:
  // The system's property service; empty where it offers none.
  static UniqueComInterface<IAccPropServices> SystemServices();

  // Marks `control` as a polite live region through the system's property
  // service, where the system offers one (`services` null: none). False
  // when the service refused (some systems do not implement it): the
  // change events of Announce are then all a reader gets.
  static bool MarkPolite(IAccPropServices* services, HWND control);

  // Tells accessibility clients that the text of `control` changed.
  static void Announce(HWND control);

  // Sets the text of `control` (UTF-8) and announces it when it differs
  // from what the control showed and is not empty, so that a line set
  // again with the same text is not read out again.
  static void SetText(HWND control, const char* text);
};
