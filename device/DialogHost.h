#pragma once
// What the presence watch and the update run both need of the dialog that
// hosts them (PresenceHost and UpdateRunHost add their own). Every call
// comes on the dialog's thread.
#include <windows.h>

class DialogHost {
 public:
  // The update button takes clicks again: after a run that ended early and
  // did not end the program, or once a device is attached anew after a
  // complete run.
  virtual void EnableUpdateButton() = 0;
  // The next tick of the presence timer (device/PresenceTimer.h) comes
  // `periodMs` from now.
  virtual void SetPresenceTimer(UINT periodMs) = 0;
  // Moves the dialog's values to its controls.
  virtual void UpdateControls() = 0;

 protected:
  ~DialogHost() = default;
};
