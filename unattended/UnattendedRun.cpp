#include "unattended/UnattendedRun.h"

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
  if (m_phase == Phase::kDeparting && !m_deviceReady) m_phase = Phase::kWaiting;
  if (m_phase != Phase::kWaiting) return Step::kGoOn;
  const bool firstDevice = m_updated + m_failed == 0;
  // Before any wait: a wrong folder is no reason to wait for a device.
  if (firstDevice && !RunPlan::Fix(m_folder).AnyPresent()) return EndWith(RunEnd::kNoUpdateFile);
  if (m_deviceReady) {
    m_phase = Phase::kRunning;
    return Step::kStartRun;
  }
  // The watch's probe does not say why it found no device; a library that
  // does not load is no reason to wait either.
  DeviceLibrary library;
  if (!library.Load(DeviceLibrary::kOpenDev)) return EndWith(RunEnd::kLibraryMissing);
  if (firstDevice && ::GetTickCount64() >= m_deadlineMs) {
    return EndWith(RunEnd::kNoDeviceWithinWait);
  }
  return Step::kGoOn;
}

UnattendedRun::Step UnattendedRun::AfterRun() {
  if (m_phase != Phase::kRunning) return Step::kClose;
  const RunEnd end = m_surroundings.LastEnd().value_or(RunEnd::kClosed);
  if (end == RunEnd::kComplete) {
    ++m_updated;
  } else {
    ++m_failed;
    if (!m_firstFailure) m_firstFailure = end;
  }
  // A close during the run, or its time limit, ends the bench with it; so
  // does a report that lost the run's line.
  if (!m_repeat || end == RunEnd::kClosed || end == RunEnd::kTimeLimit ||
      m_surroundings.ReportLost() || end == RunEnd::kConsoleClosed ||
      (m_deviceCount != 0 && m_updated + m_failed >= m_deviceCount)) {
    m_phase = Phase::kEnded;
    return Step::kClose;
  }
  // A device the run already found gone is awaited no longer.
  m_phase = m_deviceReady ? Phase::kDeparting : Phase::kWaiting;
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
  // Before any device's own end: a script must learn that the record it
  // reads lacks a run.
  if (m_surroundings.ReportLost()) {
    end = RunEnd::kReportUnwritable;
  } else if (m_firstFailure) {
    end = *m_firstFailure;
  } else if (m_end) {
    end = *m_end;
  } else if (m_updated > 0) {
    end = RunEnd::kComplete;
  } else if (const std::optional<RunEnd> heard = m_surroundings.LastEnd()) {
    // The run ended the program before AfterRun: a fatal end.
    end = *heard;
  }
  m_phase = Phase::kEnded;
  const EndRow& row = EndRowOf(end);
  m_concluded = static_cast<int>(row.exitCode);
  m_surroundings.Log().UnattendedEnded(row.logWords, *m_concluded, ExitCodeMeaning(row.exitCode));
  std::string line =
      "Quelvo: exit code " + std::to_string(*m_concluded) + ", " + ExitCodeMeaning(row.exitCode);
  if (m_repeat) {
    line +=
        "; devices updated " + std::to_string(m_updated) + ", failed " + std::to_string(m_failed);
  }
  if (const unsigned dropped = m_surroundings.ConsoleLinesDropped()) {
    m_surroundings.Log().ConsoleLinesDropped(dropped);
    line += "; " + std::to_string(dropped) + " earlier lines dropped, nobody read them";
  }
  m_surroundings.SayOnConsole(line);
  return *m_concluded;
}
