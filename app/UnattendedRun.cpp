#include "app/UnattendedRun.h"

#include "base/FixedText.h"
#include "device/DeviceLibrary.h"
#include "update/RunPlan.h"

namespace {
constexpr ULONGLONG kMillisecondsPerSecond = 1000;
}  // namespace

UINT UnattendedRun::RunLimitMs() const {
  return static_cast<UINT>(m_timeoutSeconds * kMillisecondsPerSecond);
}

void UnattendedRun::Begin(const std::string& folder) {
  if (m_phase != Phase::kEnabled) return;
  m_phase = Phase::kWaiting;
  m_folder = folder;
  m_deadlineMs = ::GetTickCount64() + m_waitSeconds * kMillisecondsPerSecond;
  m_surroundings.Log().UnattendedStarted(folder.c_str(), m_waitSeconds, m_timeoutSeconds);
}

UnattendedRun::Step UnattendedRun::AfterProbe() {
  if (m_phase != Phase::kWaiting) return Step::kGoOn;
  // Before any wait: a wrong folder is no reason to wait for a device.
  if (!RunPlan::Fix(m_folder).AnyPresent()) return EndWith(RunEnd::kNoUpdateFile);
  if (m_deviceReady) {
    m_phase = Phase::kRunning;
    return Step::kStartRun;
  }
  // The watch's probe does not say why it found no device; a library that
  // does not load is no reason to wait either.
  DeviceLibrary library;
  if (!library.Load(DeviceLibrary::kOpenDev)) return EndWith(RunEnd::kLibraryMissing);
  if (::GetTickCount64() >= m_deadlineMs) return EndWith(RunEnd::kNoDeviceWithinWait);
  return Step::kGoOn;
}

UnattendedRun::Step UnattendedRun::EndWith(RunEnd end) {
  m_end = end;
  m_phase = Phase::kEnded;
  return Step::kClose;
}

int UnattendedRun::Conclude() {
  if (m_phase == Phase::kOff) return 0;
  if (m_concluded) return *m_concluded;
  RunEnd end = RunEnd::kClosedWhileWaiting;
  if (m_end) {
    end = *m_end;
  } else if (const std::optional<RunEnd> heard = m_surroundings.LastEnd()) {
    end = *heard;
  }
  m_phase = Phase::kEnded;
  const EndRow& row = EndRowOf(end);
  m_concluded = static_cast<int>(row.exitCode);
  m_surroundings.Log().UnattendedEnded(row.logWords, *m_concluded, ExitCodeMeaning(row.exitCode));
  return *m_concluded;
}
