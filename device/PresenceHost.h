#pragma once
// What the presence watch needs of the dialog that hosts it: the watch tells
// what it found, the host chooses the words. Every call comes on the
// dialog's thread.
#include "device/DialogHost.h"

class PresenceHost : public virtual DialogHost {
 public:
  // The status line under the device's name: whether the last probe found
  // the device.
  virtual void ShowDeviceStatus(bool attached) = 0;
  // The boxes the watch shows, worded by the host; each returns once it is
  // closed, its modal loop dispatching the dialog's messages meanwhile.
  // The device library could not be loaded (an exclamation box).
  virtual void ShowLibraryUnloaded() = 0;
  // The device went while an update was under way (a stop box).
  virtual void ShowDeviceLost() = 0;
  // Whether to start the driver installer found only at `path`, in the
  // current folder; true for Yes.
  virtual bool AskToStartInstaller(const char* path) = 0;
  // The folder the driver installer ships in: the program's own, without a
  // trailing separator.
  virtual const char* ProgramFolder() = 0;
  // Ends the program once a fatal box is closed, the update run's timer
  // resolution given back first. Returns only in a test's stand-in host.
  virtual void ExitAfterFatalBox() = 0;

 protected:
  ~PresenceHost() = default;
};
