#pragma once
// The presence watch, run by the dialog's timer: each tick probes whether
// the device can be opened, shows the outcome on the status line and sets
// the next tick. When the first probe finds no device it starts the driver
// installer from the program's folder, or one found only in the current
// folder once the user agrees (device/DriverInstaller.h); when the device
// goes while an update is under way it ends the program.
#include <windows.h>

#include "device/DeviceLibrary.h"
#include "device/PresenceHost.h"
#include "device/PresenceTimer.h"

// The dialog's state the watch works on; the dialog keeps it by name.
struct PresenceFlags {
  bool& deviceReady;  // the last probe opened the device
  bool& probeDone;    // a probe found the device or started the installer
  bool& updating;     // an update is under way: losing the device is fatal
  // A complete run left the update button disabled until its device has
  // gone and a device is attached anew; cleared when the button comes back.
  bool& awaitingNextDevice;
};

class PresenceWatch {
 public:
  // Whether the dialog hands the tick on to the default handling afterwards.
  enum class TickEnd { kPassOn, kHandled };

  PresenceWatch(PresenceHost& host, const PresenceFlags& flags);
  PresenceWatch(const PresenceWatch&) = delete;
  PresenceWatch& operator=(const PresenceWatch&) = delete;

  // Sets the first tick, soon after the dialog has opened.
  void Start();
  // A bench waits for its next device: while none is attached, probes come
  // every presence::kBenchDetachedPeriodMs instead of the dialog's period,
  // and the watch holds the device library meanwhile, so that a probe does
  // not load and free it ten times a second.
  void ProbeOftenWhileDetached() { m_detachedPeriodMs = presence::kBenchDetachedPeriodMs; }
  // The system told of a device change (WM_DEVICECHANGE's event): a device
  // arrived, or the device tree changed. The next tick comes at once; a
  // burst of notifications brings one tick, not one each.
  void OnDeviceChange(WPARAM event);
  // The dialog has closed: no probe from now on, whatever tick or
  // notification still reaches it.
  void Stop() {
    m_bStopped = true;
    m_waitingLibrary.Free();
  }
  bool Stopped() const { return m_bStopped; }
  // One tick of a dialog timer; ticks of other timers are passed on.
  TickEnd OnTimer(UINT_PTR id);

 private:
  void ShowLibraryUnloaded();
  void OnDeviceFound();
  // False when the device went during an update and the program ends.
  bool OnDeviceMissing();
  void StartDriverInstaller();

  PresenceHost& m_host;
  PresenceFlags m_flags;
  // The device of a complete run was seen gone: the next one found gets the
  // button.
  bool m_bNextDeviceDue = false;
  // While the "library unloaded" box is open, ticks that arrive in its modal
  // loop are let through without probing, so boxes never stack up.
  bool m_bLibraryBoxOpen = false;
  // A device change has brought the next tick forward and it has not come
  // yet: further notifications add nothing.
  bool m_bChangeTickDue = false;
  bool m_bStopped = false;
  UINT m_detachedPeriodMs = presence::kDetachedPeriodMs;
  // Held while a bench waits for a device; each probe's own load then takes
  // this copy.
  DeviceLibrary m_waitingLibrary;
};
