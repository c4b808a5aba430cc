#pragma once
// The progress shown on the window's taskbar button. It can be set only once
// the shell has made the button, which it says with the registered message
// ButtonCreatedMessage(); until then, and where there is no taskbar at all
// (a bare X display), every call does nothing. Used on the window's thread,
// which must have entered a COM apartment.
#include <windows.h>
// windows.h must come first.
#include <shobjidl.h>

#include "base/UniqueResource.h"

class TaskbarProgress {
 public:
  static UINT ButtonCreatedMessage();

  // On ButtonCreatedMessage: reaches the taskbar for `window`.
  void Attach(HWND window);
  void Show(int position, int range);
  void ShowError();
  void Clear();

 private:
  UniqueComInterface<ITaskbarList3> m_taskbar;
  HWND m_window = nullptr;
};
