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
  if (m_phase != Phase::kWaiting) return Step::kGoOn;
  // Before any wait: a wrong folder is no reason to wait for a device.
  if (!AnyUpdateFile()) return EndWith(ExitCode::kNothingToSend);
  if (m_deviceReady) {
    m_phase = Phase::kRunning;
    return Step::kStartRun;
  }
  // The watch's probe does not say why it found no device; a library that
  // does not load is no reason to wait either.
  DeviceLibrary library;
  if (!library.Load(DeviceLibrary::kOpenDev)) return EndWith(ExitCode::kLibraryMissing);
  if (::GetTickCount64() >= m_deadlineMs) return EndWith(ExitCode::kNoDevice);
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
  if (m_code) {
    code = *m_code;
  } else if (const std::optional<RunOutcome> outcome = m_surroundings.LastOutcome()) {
    code = ExitCodeFor(*outcome);
  }
  m_phase = Phase::kEnded;
  m_concluded = static_cast<int>(code);
  m_surroundings.Log().UnattendedEnded(*m_concluded, ExitCodeMeaning(code));
  return *m_concluded;
}
