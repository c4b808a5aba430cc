#pragma once
// One copy of the tool per machine: two copies would probe and update the
// same device. The first copy holds a named mutex for as long as it runs and
// marks its main window; a later copy finds the mutex taken and can bring
// that window to the front instead of opening its own.
#include <windows.h>

#include "base/UniqueResource.h"

// The mutex's name. "Global": one copy for the machine, not one per
// signed-in user.
constexpr char kOneCopyMutexName[] = "Global\\Quelvo.Updater.OneCopy";

class OneCopy {
 public:
  // False when another copy holds the mutex, or holds it under another
  // user whose mutex this one may not open. Any other failure (the name
  // taken by an object of another kind, which any program may make) does not
  // keep this copy from running: it then runs without the mutex.
  bool Take();

  // Marks `window` as the running copy's; Unmark before it is destroyed.
  static void MarkWindow(HWND window);
  static void UnmarkWindow(HWND window);
  // Brings the running copy's window, or the box it has open, to the front;
  // false when there is no such window on this desktop.
  static bool BringRunningCopyToFront();

 private:
  UniqueHandle m_mutex;
};
