/*
 * Owns a DeviceState and a DeviceCapture, and one PipeAcceptor per pipe shares them. Most control
 * and wait calls forward to one of the two. Start builds the acceptors and synchronizes the state.
 * It starts a timed attacher thread if one is configured and, when the device is present, checks
 * that the presence pipe can be seen. Stop wakes and joins the attacher, stops the state, then
 * destroys the acceptors. Two flags let Start run once and Stop's body at most once.
 */
#include "emulator/DeviceEmulator.h"

#include "emulator/PipeAcceptor.h"

namespace {
constexpr DevicePipe kAllPipes[kDevicePipeCount] = {DevicePipe::kPresence, DevicePipe::kOut,
                                                    DevicePipe::kIn};
// How long Start waits to see its own presence pipe.
constexpr DWORD kStartCheckMs = 2000;
}  // namespace

DeviceEmulator::DeviceEmulator(const DeviceEmulatorConfig& config)
    : m_name(config.name),
      m_attachAfterMs(config.attachAfterMs),
      m_state(config),
      m_stopAttach(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

DeviceEmulator::~DeviceEmulator() { Stop(); }

bool DeviceEmulator::Start() {
  // After Stop, m_started is false and m_stopped true, so a later Start returns false. A second
  // Start before Stop returns true without doing anything.
  if (m_started || m_stopped) return m_started;
  m_started = true;
  for (DevicePipe pipe : kAllPipes) {
    m_acceptors.push_back(std::make_unique<PipeAcceptor>(pipe, m_name, m_state, m_capture));
  }
  m_state.Synchronize();
  if (m_attachAfterMs > 0) m_attacher = std::thread(&DeviceEmulator::AttachLater, this);
  // An absent device has no presence pipe to wait for, so Start returns true at once.
  if (!IsPresent()) return true;
  std::string presence = DevicePipePath(m_name, DevicePipe::kPresence);
  // Waits up to two seconds for an instance of the presence pipe to be available. A timeout, or a
  // pipe that does not exist, gives false.
  return ::WaitNamedPipeA(presence.c_str(), kStartCheckMs) != FALSE;
}

void DeviceEmulator::Stop() {
  if (!m_started) return;
  m_started = false;
  m_stopped = true;
  ::SetEvent(m_stopAttach.get());
  if (m_attacher.joinable()) m_attacher.join();
  m_state.Stop();
  m_acceptors.clear();
}

void DeviceEmulator::AttachLater() {
  // Only a timeout attaches. When Stop sets the event first, the wait ends early and the device
  // stays absent.
  if (::WaitForSingleObject(m_stopAttach.get(), m_attachAfterMs) == WAIT_TIMEOUT) Attach();
}

void DeviceEmulator::Unplug() { m_state.SetPresent(false); }
void DeviceEmulator::Attach() { m_state.SetPresent(true); }
void DeviceEmulator::Replug() { m_state.Replug(); }
bool DeviceEmulator::IsPresent() const { return m_state.Read().present; }
void DeviceEmulator::Stall() { m_state.SetStalled(true); }
void DeviceEmulator::Resume() { m_state.SetStalled(false); }
void DeviceEmulator::SetReadDelay(DWORD readDelayMs) { m_state.SetReadDelay(readDelayMs); }
void DeviceEmulator::SetStartDelay(DWORD startDelayMs) { m_state.SetStartDelay(startDelayMs); }
void DeviceEmulator::UnplugAfterBytes(unsigned long long bytes) { m_state.UnplugAfterBytes(bytes); }
void DeviceEmulator::StallAfterBytes(unsigned long long bytes) { m_state.StallAfterBytes(bytes); }
void DeviceEmulator::HoldAfterBytes(unsigned long long bytes, DWORD holdMs) {
  m_state.HoldAfterBytes(bytes, holdMs);
}
void DeviceEmulator::SetReply(const std::vector<unsigned char>& reply) { m_state.SetReply(reply); }
void DeviceEmulator::SetEmptyReply() { m_state.SetEmptyReply(); }
void DeviceEmulator::SetReplyDelay(DWORD replyDelayMs) { m_state.SetReplyDelay(replyDelayMs); }
void DeviceEmulator::RefuseOpen(DevicePipe pipe, unsigned nth) { m_state.RefuseOpen(pipe, nth); }
void DeviceEmulator::BreakOpen(DevicePipe pipe, unsigned nth) { m_state.BreakOpen(pipe, nth); }

bool DeviceEmulator::WaitForTotalBytes(unsigned long long total, DWORD timeoutMs) const {
  return m_capture.WaitForTotalBytes(total, timeoutMs);
}

bool DeviceEmulator::WaitForWriteCount(size_t count, DWORD timeoutMs) const {
  return m_capture.WaitForWriteCount(count, timeoutMs);
}

bool DeviceEmulator::WaitForOpenCount(DevicePipe pipe, unsigned count, DWORD timeoutMs) const {
  return m_state.WaitForOpenCount(pipe, count, timeoutMs);
}

bool DeviceEmulator::WaitForConnectedCount(DevicePipe pipe, unsigned count, DWORD timeoutMs) const {
  return m_state.WaitForConnectedCount(pipe, count, timeoutMs);
}

bool DeviceEmulator::WaitForRepliesTaken(unsigned count, DWORD timeoutMs) const {
  return m_state.WaitForRepliesTaken(count, timeoutMs);
}
