#pragma once
// What the presence watch needs of the dialog that hosts it. Every call comes
// on the dialog's thread.
#include <windows.h>

class PresenceHost {
 public:
  // The status line under the device's name.
  virtual void SetStatusText(const char* text) = 0;
  // The text of `key` in section "message" of lang.ini, valid until the
  // next lookup.
  virtual const char* MessageText(const char* key) = 0;
  // A message box (MB_OK: exclamation icon); returns once it is closed, its
  // modal loop dispatching the dialog's messages meanwhile.
  virtual void ShowBox(const char* text, UINT type) = 0;
  // A Yes/No question box; true for Yes. Its modal loop dispatches the
  // dialog's messages meanwhile.
  virtual bool AskYesNo(const char* text) = 0;
  // The folder the driver installer ships in: the program's own, without a
  // trailing separator.
  virtual const char* ProgramFolder() = 0;
  // The update button takes clicks again: a device is attached anew after
  // a complete run.
  virtual void EnableUpdateButton() = 0;
  // The next tick of the presence timer comes `periodMs` from now.
  virtual void SetPresenceTimer(UINT periodMs) = 0;
  // Moves the dialog's values to its controls.
  virtual void UpdateControls() = 0;
  // Ends the program once a fatal box is closed, the update run's timer
  // resolution given back first. Returns only in a test's stand-in host.
  virtual void ExitAfterFatalBox() = 0;

 protected:
  ~PresenceHost() = default;
};
