#include "device/PresenceWatch.h"

#include <windows.h>
// windows.h must come first.
#include <dbt.h>

#include "base/FixedText.h"
#include "device/DeviceLibrary.h"
#include "device/DriverInstaller.h"
#include "files/Utf8Path.h"

namespace {
enum class Probe { kNoLibrary, kFound, kMissing };

// The probe only tests that the device can be opened: it loads the library,
// opens and closes the device and frees the library again.
Probe ProbeDevice() {
  DeviceLibrary library;
  if (!library.Load(DeviceLibrary::kOpenDev)) return Probe::kNoLibrary;
  HANDLE device = library.OpenDev();
  library.Free();
  if (device == INVALID_HANDLE_VALUE) return Probe::kMissing;
  ::CloseHandle(device);
  return Probe::kFound;
}
}  // namespace

PresenceWatch::PresenceWatch(PresenceHost& host, const PresenceFlags& flags)
    : m_host(host), m_flags(flags) {}

void PresenceWatch::Start() { m_host.SetPresenceTimer(presence::kFirstProbeDelayMs); }

void PresenceWatch::OnDeviceChange(WPARAM event) {
  if (event != DBT_DEVNODES_CHANGED && event != DBT_DEVICEARRIVAL) return;
  // While the library box is open the tick would not probe anyway.
  if (m_bStopped || m_bChangeTickDue || m_bLibraryBoxOpen) return;
  m_bChangeTickDue = true;
  // Through the presence timer, so that the tick is the dialog's usual one
  // and a bench's wait hears of it. The update run may set the period over
  // it as an image starts: the device is there then, and the period's tick
  // clears the flag.
  m_host.SetPresenceTimer(presence::kDeviceChangeDelayMs);
}

PresenceWatch::TickEnd PresenceWatch::OnTimer(UINT_PTR id) {
  if (id != presence::kTimerId || m_bLibraryBoxOpen || m_bStopped) return TickEnd::kPassOn;
  m_bChangeTickDue = false;

  UINT nextPeriod = m_detachedPeriodMs;
  switch (ProbeDevice()) {
    case Probe::kNoLibrary:
      ShowLibraryUnloaded();
      return TickEnd::kHandled;
    case Probe::kFound:
      m_waitingLibrary.Free();
      OnDeviceFound();
      nextPeriod = presence::kAttachedPeriodMs;
      break;
    case Probe::kMissing:
      if (m_detachedPeriodMs == presence::kBenchDetachedPeriodMs && !m_waitingLibrary.Loaded()) {
        m_waitingLibrary.Load(DeviceLibrary::kOpenDev);
      }
      if (!OnDeviceMissing()) return TickEnd::kHandled;
      break;
  }
  m_host.SetPresenceTimer(nextPeriod);
  m_host.UpdateControls();
  return TickEnd::kPassOn;
}

void PresenceWatch::ShowLibraryUnloaded() {
  m_bLibraryBoxOpen = true;
  m_host.ShowLibraryUnloaded();
  m_bLibraryBoxOpen = false;
}

void PresenceWatch::OnDeviceFound() {
  m_flags.deviceReady = true;
  m_flags.probeDone = true;
  m_host.ShowDeviceStatus(true);
  if (m_flags.awaitingNextDevice && m_bNextDeviceDue) {
    m_flags.awaitingNextDevice = false;
    m_bNextDeviceDue = false;
    m_host.EnableUpdateButton();
  }
}

bool PresenceWatch::OnDeviceMissing() {
  m_flags.deviceReady = false;
  m_host.ShowDeviceStatus(false);
  m_bNextDeviceDue = m_flags.awaitingNextDevice;
  if (m_flags.updating) {
    // Cleared first, so ticks that arrive while the box is open do not show
    // it again.
    m_flags.updating = false;
    m_host.ShowDeviceLost();
    m_host.ExitAfterFatalBox();
    return false;
  }
  if (!m_flags.probeDone) {
    m_flags.probeDone = true;
    StartDriverInstaller();
  }
  return true;
}

void PresenceWatch::StartDriverInstaller() {
  FixedText currentFolder;
  DWORD length = CurrentFolderUtf8(currentFolder);
  if (length == 0 || length >= kFixedTextSize) currentFolder[0] = '\0';
  FixedText installer;
  switch (
      FindDriverInstaller(m_host.ProgramFolder(), currentFolder, kDriverInstallerName, installer)) {
    case InstallerPlace::kProgramFolder:
      LaunchDriverInstaller(installer);
      break;
    case InstallerPlace::kOnlyCurrentFolder:
      if (m_host.AskToStartInstaller(installer)) LaunchDriverInstaller(installer);
      break;
    case InstallerPlace::kNone:
      break;
  }
}
