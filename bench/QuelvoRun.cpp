/*
 * Drives a copy of the program through its dialog and times an update by the emulated device's
 * capture. Start launches it in the chosen current folder and waits until the status line shows
 * the attached text. Update clears the capture, clicks the button and records when the captured
 * byte count passes each threshold.
 */
#include "bench/QuelvoRun.h"

#include "bench/Clock.h"
#include "bench/DeviceWatch.h"
#include "emulator/DeviceEmulator.h"
#include "harness/support/TestFiles.h"
#include "harness/uidriver/Poll.h"

namespace {
constexpr unsigned long long kRequestBytes = 1;
constexpr unsigned long long kStartCommandBytes = 20;
constexpr char kAttachedKey[] = "1024";
constexpr DWORD kTextSize = 260;
constexpr DWORD kAttachTimeoutMs = 20000;

// Reads the attached message from lang.ini beside the bench, so Start compares against the same
// text the program loads; a missing key gives an empty text.
std::string AttachedText() {
  char text[kTextSize] = "";
  ::GetPrivateProfileStringA("message", kAttachedKey, "", text, kTextSize,
                             BinPath("lang.ini").c_str());
  return text;
}
}  // namespace

QuelvoRun::QuelvoRun(const uidriver::AppFolder& program, const std::string& currentFolder,
                     DeviceEmulator& device)
    : m_launch(program.Launch()), m_device(device) {
  m_launch.currentFolder = currentFolder;
}

bool QuelvoRun::Start() {
  if (!m_app.Start(m_launch)) return false;
  m_dialog = m_app.WaitForMainDialog();
  if (!m_dialog) return false;
  const std::string attached = AttachedText();
  return uidriver::WaitUntil([&] { return m_dialog.ControlText(kStatusLineId) == attached; },
                             kAttachTimeoutMs);
}

bool QuelvoRun::Update(unsigned long long wireBytes, UpdateMoments& moments) {
  // Clears the capture so the byte thresholds below count from this click.
  m_device.ClearCapture();
  DeviceWatch watch(m_device);
  moments.click = bench::NowSeconds();
  if (!m_dialog.Click(kUpdateButtonId)) return false;
  moments.request = watch.WaitForBytes(kRequestBytes);
  if (moments.request < 0) return false;
  // One request byte and a 20-byte start command: the first start has arrived once 21 bytes are
  // held.
  moments.firstStart = watch.WaitForBytes(kRequestBytes + kStartCommandBytes);
  if (moments.firstStart < 0) return false;
  moments.lastByte = watch.WaitForBytes(kRequestBytes + wireBytes);
  return moments.lastByte >= 0;
}

SIZE QuelvoRun::ProgressBarSize() const {
  RECT client = {};
  ::GetClientRect(m_dialog.Control(kProgressId), &client);
  return SIZE{client.right, client.bottom};
}
