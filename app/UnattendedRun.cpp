#include "app/UnattendedRun.h"

#include "base/FixedText.h"
#include "device/DeviceLibrary.h"
#include "text/Utf8Path.h"
#include "update/UpdateFile.h"
#include "update/UpdateStages.h"

namespace {
constexpr ULONGLONG kMillisecondsPerSecond = 1000;
}  // namespace

void UnattendedRun::Begin(const char* folder) {
  if (m_phase != Phase::kEnabled) return;
  m_phase = Phase::kWaiting;
  m_folder = folder;
  m_deadlineMs = ::GetTickCount64() + m_waitSeconds * kMillisecondsPerSecond;
  m_surroundings.Log().UnattendedStarted(folder, m_waitSeconds);
}

UnattendedRun::Step UnattendedRun::AfterProbe() {
  if (m_phase == Phase::kDeparting && !m_deviceReady) m_phase = Phase::kWaiting;
  if (m_phase != Phase::kWaiting) return Step::kGoOn;
  const bool firstDevice = m_updated + m_failed == 0;
  // Before any wait: a wrong folder is no reason to wait for a device.
  if (firstDevice && !AnyUpdateFile()) return EndWith(ExitCode::kNothingToSend);
  if (m_deviceReady) {
    m_phase = Phase::kRunning;
    return Step::kStartRun;
  }
  // The watch's probe does not say why it found no device; a library that
  // does not load is no reason to wait either.
  DeviceLibrary library;
  if (!library.Load(DeviceLibrary::kOpenDev)) return EndWith(ExitCode::kLibraryMissing);
  if (firstDevice && ::GetTickCount64() >= m_deadlineMs) return EndWith(ExitCode::kNoDevice);
  return Step::kGoOn;
}

UnattendedRun::Step UnattendedRun::AfterRun() {
  if (m_phase != Phase::kRunning) return Step::kClose;
  const std::optional<RunOutcome> outcome = m_surroundings.LastOutcome();
  if (outcome == RunOutcome::kAllSent) {
    ++m_updated;
  } else {
    ++m_failed;
    if (!m_firstFailure) m_firstFailure = ExitCodeFor(outcome ? *outcome : RunOutcome::kClosed);
  }
  // A close during the run ends the bench with it.
  if (!m_repeat || outcome == RunOutcome::kClosed ||
      (m_deviceCount != 0 && m_updated + m_failed >= m_deviceCount)) {
    m_phase = Phase::kEnded;
    return Step::kClose;
  }
  // A device the run already found gone is awaited no longer.
  m_phase = m_deviceReady ? Phase::kDeparting : Phase::kWaiting;
  return Step::kGoOn;
}

bool UnattendedRun::AnyUpdateFile() const {
  for (const UpdateStage& stage : kUpdateStages) {
    FixedText path;
    FormUpdateFilePath(m_folder.c_str(), stage.fileName, path);
    if (FileAttributesUtf8(path) != INVALID_FILE_ATTRIBUTES) return true;
  }
  return false;
}

UnattendedRun::Step UnattendedRun::EndWith(ExitCode code) {
  m_code = code;
  m_phase = Phase::kEnded;
  return Step::kClose;
}

int UnattendedRun::Conclude() {
  if (m_phase == Phase::kOff) return 0;
  if (m_concluded) return *m_concluded;
  ExitCode code = ExitCode::kNoDevice;  // closed by hand while waiting
  if (m_firstFailure) {
    code = *m_firstFailure;
  } else if (m_code) {
    code = *m_code;
  } else if (m_updated > 0) {
    code = ExitCode::kAllSent;
  } else if (const std::optional<RunOutcome> outcome = m_surroundings.LastOutcome()) {
    // The run ended the program before AfterRun: a fatal end.
    code = ExitCodeFor(*outcome);
  }
  m_phase = Phase::kEnded;
  m_concluded = static_cast<int>(code);
  m_surroundings.Log().UnattendedEnded(*m_concluded, ExitCodeMeaning(code));
  std::string line =
      "Quelvo: exit code " + std::to_string(*m_concluded) + ", " + ExitCodeMeaning(code);
  if (m_repeat) {
    line +=
        "; devices updated " + std::to_string(m_updated) + ", failed " + std::to_string(m_failed);
  }
  m_surroundings.SayOnConsole(line);
  return *m_concluded;
}
