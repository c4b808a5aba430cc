/*
 * Runs the service soak. It starts the program once in its repeating mode, in a folder holding one
 * small image. For each device it waits until the emulated device holds the identification
 * request, the first start command and every byte of the run, then unplugs it, waits for the
 * dialog's not-attached text and plugs it in again. Each attach time is the gap between a
 * re-attach and the DeviceWatch moments that follow it. Holdings are read after device firstGauged
 * and after the last, and their difference is the growth. Last, it measures processor time over a
 * wait window with no device attached, kills the program and re-attaches the device.
 */
#include "bench/RepeatBench.h"

#include <windows.h>
// windows.h must come first.
#include <dbt.h>

#include <cstdio>

#include "app/resource.h"
#include "bench/Clock.h"
#include "bench/DeviceWatch.h"
#include "bench/ImageFolder.h"
#include "bench/UnixProcessCpu.h"
#include "device/PresenceTimer.h"
#include "harness/session/ProcessGauge.h"
#include "text/LangKeys.h"
#include "update/Identification.h"
#include "update/UpdateFile.h"

namespace {
// A small image per device: the loop's own costs are what is measured.
constexpr DWORD kPayloadBytes = 64 * 1024;
// How long the dialog may take to show an unplugged device as gone before the soak fails.
constexpr DWORD kSeenGoneMs = 10000;
// The request is the first thing the device receives in each run, so its size is the offset at
// which the first start command ends up in the capture.
constexpr unsigned long long kRequestBytes = sizeof kIdentificationRequest;
constexpr double kAttachGoalMs = 250;
// The goal shown in the table depends on notify: the broadcast should let the program find the
// device sooner, so its goal is tighter.
constexpr double kNotifiedAttachGoalMs = 150;
constexpr double kBytesPerKiB = 1024.0;
// A soak shorter than a day's 300 devices is scaled to them.
constexpr double kDayDevices = 300;
// The program's processor time while it waits for a device, over this long.
constexpr DWORD kWaitWindowMs = 10000;
// Multiplies a fraction of one core into percent, e.g. 0.005 becomes 0.5 %.
constexpr double kPercentPerCore = 100;
constexpr double kWaitGoalPercent = 2;
// Windows tells of one plug-in several times over.
constexpr int kNotificationsPerAttach = 3;

// As Windows tells every top-level window of a device that arrives, without
// any registration.
void BroadcastDeviceChange() {
  // PostMessage does not wait for any window to handle the message, so all three broadcasts are
  // queued before this function returns.
  for (int i = 0; i < kNotificationsPerAttach; ++i) {
    ::PostMessageW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  }
}

// Doubles throughout, so differences can go negative and can be fed straight into Samples.
struct Holdings {
  double handles = 0;
  double gdi = 0;
  double user = 0;
  double privateBytes = 0;
};

// The handle count and private bytes come from ProcessGauge, and the GDI and USER object counts
// come from GetGuiResources on the same process handle.
Holdings HoldingsOf(HANDLE process) {
  const ProcessHoldings held = ProcessGauge(process).Holdings();
  Holdings holdings;
  holdings.handles = held.handles;
  holdings.gdi = ::GetGuiResources(process, GR_GDIOBJECTS);
  holdings.user = ::GetGuiResources(process, GR_USEROBJECTS);
  holdings.privateBytes = static_cast<double>(held.privateBytes);
  return holdings;
}

// Wraps a single figure for ResultTable::Add, whose median, min and max then all equal it.
Samples One(double value) {
  Samples samples;
  samples.Add(value);
  return samples;
}
}  // namespace

// Returns false at the first failure, before any row is added. A failure is a folder, launch or
// dialog that fails, a device that is not updated or that holds the wrong byte count, or an unplug
// the dialog does not show in time.
bool RepeatBench::Run(unsigned devices, unsigned firstGauged, bool notify) {
  ImageFolder folder;
  if (!folder.AddImage(0, kPayloadBytes, 8)) return false;
  // What the device must hold after each run: the request followed by every byte the folder puts
  // on the wire.
  const unsigned long long deviceBytes = kRequestBytes + folder.WireBytes();
  m_session.device.Attach();
  // The first device starts from an empty record, so its byte counts begin at zero.
  m_session.device.ClearCapture();
  // The program is told to update each arriving device by itself, and it runs in the image folder
  // so it finds the image there.
  uidriver::LaunchOptions options = m_session.folder.Launch("/auto /repeat /wait:30");
  options.currentFolder = folder.Path();
  if (!m_session.app.Start(options)) return false;
  m_session.dialog = m_session.app.WaitForMainDialog();
  if (!m_session.dialog) return false;
  // Looked up once: the status text that shows the unplug has been seen.
  const std::string notAttached = m_session.LangText(lang::kDeviceNotAttached);

  Samples attachToStart;
  // Of which: until the run has begun (the probe found the device), and the
  // run's own start-up to its first start command.
  Samples attachToRequest;
  // Both stay zero unless their device number is reached. A firstGauged of 0, or one above
  // devices, leaves first at zero, so each growth equals the last reading.
  Holdings first;
  Holdings last;
  // Start of the soak, so the minutes cover every device, including the unplug waits.
  const double started = bench::NowSeconds();
  // The first device is there from the start: its wait is the dialog's.
  double attached = -1;
  // Numbers start at 1 so they compare directly with firstGauged and devices.
  for (unsigned device = 1; device <= devices; ++device) {
    DeviceWatch watch(m_session.device);
    // The three waits are cumulative byte counts: the request alone, the request plus one start
    // command, and the whole run. A negative moment means the count was not reached.
    const double request = watch.WaitForBytes(kRequestBytes);
    const double firstStart = watch.WaitForBytes(kRequestBytes + kStartCommandSize);
    if (firstStart < 0 || watch.WaitForBytes(deviceBytes) < 0) {
      std::fprintf(stderr, "device %u: not updated\n", device);
      return false;
    }
    // Skipped for the first device, which was attached before the program started; e.g. 10 devices
    // give 9 samples.
    if (attached >= 0) {
      attachToStart.Add(firstStart - attached);
      attachToRequest.Add(request - attached);
    }
    // An exact match is required, so a device that received more than expected fails as well as
    // one that received less.
    if (m_session.device.TotalBytes() != deviceBytes) {
      std::fprintf(stderr, "device %u: %llu bytes, expected %llu\n", device,
                   m_session.device.TotalBytes(), deviceBytes);
      return false;
    }
    m_session.device.Unplug();
    if (!m_session.WaitForText(IDC_DEVICE_STATUS, notAttached, kSeenGoneMs)) return false;
    // After the run and the unplug: what a finished device leaves behind.
    if (device == firstGauged) first = HoldingsOf(m_session.app.Handle());
    // When firstGauged equals devices, both readings are taken at the same point and every growth
    // is near zero.
    if (device == devices) last = HoldingsOf(m_session.app.Handle());
    // Cleared before the next attach so that the next device's byte counts start at zero again.
    m_session.device.ClearCapture();
    // No attach after the last device: the wait measure below needs the program waiting with none
    // attached.
    if (device < devices) {
      m_session.device.Attach();
      // Stamped after Attach returns, so the attach's own cost stays outside the figure.
      attached = bench::NowSeconds();
      if (notify) BroadcastDeviceChange();
    }
  }
  // Wall minutes for the whole loop, including each unplug wait.
  const double minutes = (bench::NowSeconds() - started) / 60.0;
  // The bench waits for its operator: no device is attached.
  ProcessGauge gauge(m_session.app.Handle());
  // The host's view of the program, found by its path; its readings are negative when no process
  // was found.
  const UnixProcessCpu host(m_session.folder.ProgramPath());
  const double cpuBefore = gauge.CpuSeconds();
  const double hostBefore = host.BusySeconds();
  const double waitStarted = bench::NowSeconds();
  ::Sleep(kWaitWindowMs);
  // The window is measured rather than taken as kWaitWindowMs, because Sleep may run longer.
  const double window = bench::NowSeconds() - waitStarted;
  // Fraction of one core; e.g. 0.05 processor seconds over 10 s is 0.005, shown as 0.5 %.
  const double reported = (gauge.CpuSeconds() - cpuBefore) / window;
  // Uses the host's count when it is readable, and otherwise the process's own report.
  const double waiting = hostBefore < 0 ? reported : (host.BusySeconds() - hostBefore) / window;
  // Killed before the device is attached again, so the program cannot start another run on it.
  m_session.app.Kill();
  // The figures after this one start with the device attached.
  m_session.device.Attach();

  const std::string span =
      "from device " + std::to_string(firstGauged) + " to " + std::to_string(devices);
  const std::string goal = "< " + Fixed(notify ? kNotifiedAttachGoalMs : kAttachGoalMs, 0) + " ms";
  const std::string how = notify ? ", with the device-change notification" : ", no notification";
  m_table.Add("9 service bench",
              "/repeat: a device's attach to its first start command" + how + ", ms (" +
                  std::to_string(attachToStart.Count()) + " devices)",
              attachToStart, bench::kMillisecondsPerSecond, 0, goal);
  m_table.Add("9 service bench",
              "/repeat: of which the attach to the identification request (the probe finds the "
              "device, the run begins)" +
                  how + ", ms",
              attachToRequest, bench::kMillisecondsPerSecond, 0);
  // Each growth row holds one value with a goal of 0, so its median, min and max agree.
  m_table.Add("9 service bench", "/repeat: handles, growth " + span,
              One(last.handles - first.handles), 1, 0, "0");
  m_table.Add("9 service bench", "/repeat: GDI objects, growth " + span, One(last.gdi - first.gdi),
              1, 0, "0");
  m_table.Add("9 service bench", "/repeat: USER objects, growth " + span,
              One(last.user - first.user), 1, 0, "0");
  // Byte growth over 1024; e.g. 131072 bytes shows as 128 KiB.
  m_table.Add("9 service bench", "/repeat: private KiB, growth " + span,
              One((last.privateBytes - first.privateBytes) / kBytesPerKiB), 1, 0);
  m_table.Add("9 service bench",
              "/repeat: minutes for all " + std::to_string(devices) + " devices" + how,
              One(minutes), 1, 1);
  // Linear scaling; e.g. 12 minutes for 60 devices gives 12 × 300 / 60 = 60 minutes.
  m_table.Add("9 service bench", "/repeat: the same scaled to 300 devices, minutes" + how,
              One(minutes * kDayDevices / devices), 1, 1);
  m_table.Add("9 service bench",
              "/repeat: the program's CPU while it waits for the next device, as the host counts "
              "it (Wine's code in the process too), % of a core",
              One(waiting), kPercentPerCore, 2, "< " + Fixed(kWaitGoalPercent, 0) + " %");
  m_table.Add("9 service bench",
              "/repeat: the same as GetProcessTimes reports it under Wine, % of a core",
              One(reported), kPercentPerCore, 2);
  // Growths are printed with a sign, and the last reading is shown beside each one.
  std::printf(
      "9 service bench%s: %u devices in %.1f min; attach to first start command median %.0f ms "
      "(max %.0f); waiting %.2f%% of a core; %s: handles %+.0f (%.0f), GDI %+.0f (%.0f), USER "
      "%+.0f (%.0f), private "
      "%+.0f KiB (%.0f KiB)\n",
      how.c_str(), devices, minutes, attachToStart.Median() * bench::kMillisecondsPerSecond,
      attachToStart.Max() * bench::kMillisecondsPerSecond, waiting * kPercentPerCore, span.c_str(),
      last.handles - first.handles, last.handles, last.gdi - first.gdi, last.gdi,
      last.user - first.user, last.user, (last.privateBytes - first.privateBytes) / kBytesPerKiB,
      last.privateBytes / kBytesPerKiB);
  return true;
}
