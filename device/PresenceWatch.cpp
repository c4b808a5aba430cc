#include "device/PresenceWatch.h"

#include <windows.h>
// windows.h must come first.
#include <shellapi.h>

#include "device/DeviceLibrary.h"
#include "text/FixedText.h"
#include "text/FormatFixed.h"
#include "text/LangKeys.h"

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

void PresenceWatch::Start() { m_host.SetPresenceTimer(kFirstProbeDelayMs); }

PresenceWatch::TickEnd PresenceWatch::OnTimer(UINT_PTR id) {
  if (id != kTimerId || m_bLibraryBoxOpen) return TickEnd::kPassOn;

  UINT nextPeriod = kDetachedPeriodMs;
  switch (ProbeDevice()) {
    case Probe::kNoLibrary:
      ShowLibraryUnloaded();
      return TickEnd::kHandled;
    case Probe::kFound:
      OnDeviceFound();
      nextPeriod = kAttachedPeriodMs;
      break;
    case Probe::kMissing:
      if (!OnDeviceMissing()) return TickEnd::kHandled;
      break;
  }
  m_host.SetPresenceTimer(nextPeriod);
  m_host.UpdateControls();
  return TickEnd::kPassOn;
}

void PresenceWatch::ShowLibraryUnloaded() {
  m_bLibraryBoxOpen = true;
  m_host.ShowBox(m_host.MessageText(lang::kBoxLibraryUnloaded), MB_OK);
  m_bLibraryBoxOpen = false;
}

void PresenceWatch::OnDeviceFound() {
  m_flags.deviceReady = true;
  m_flags.probeDone = true;
  m_host.SetStatusText(m_host.MessageText(lang::kDeviceAttached));
}

bool PresenceWatch::OnDeviceMissing() {
  m_flags.deviceReady = false;
  m_host.SetStatusText(m_host.MessageText(lang::kDeviceNotAttached));
  if (m_flags.updating) {
    // Cleared first, so ticks that arrive while the box is open do not show
    // it again.
    m_flags.updating = false;
    m_host.ShowBox(m_host.MessageText(lang::kBoxDownloadFailed), MB_ICONSTOP);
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
  FixedText folder;
  DWORD length = ::GetCurrentDirectoryA(kFixedTextSize, folder);
  if (length == 0 || length >= kFixedTextSize) return;
  FixedText installer;
  // A path that does not fit is not cut short: it could name another program.
  if (FormatFixed(installer, "%s\\%s", folder, PresenceWatch::kInstallerName) < 0) return;
  // A missing installer goes unnoticed: the shell is told to show no error
  // box of its own, which would stop the watch until answered.
  SHELLEXECUTEINFOA launch = {};
  launch.cbSize = sizeof(launch);
  launch.fMask = SEE_MASK_FLAG_NO_UI;
  launch.lpVerb = "open";
  launch.lpFile = installer;
  launch.nShow = SW_SHOW;
  ::ShellExecuteExA(&launch);
}
