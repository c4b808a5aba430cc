/*
 * Keeps one listening instance of one device pipe on its own thread and hands each connected
 * instance to a new PipeSession. Run follows the device state: it drops the listener while the
 * device is not answering and retries instance creation every 20 ms. It acknowledges each
 * generation before waiting on the connect event and its wake event. On stop it cancels listening,
 * leaves the wake-up list and destroys its sessions, which joins their threads.
 */
#include "emulator/PipeAcceptor.h"

#include <algorithm>

namespace {
// After a failed CreateNamedPipe, try again this much later.
constexpr DWORD kRetryMs = 20;
}  // namespace

PipeAcceptor::PipeAcceptor(DevicePipe pipe, const std::string& deviceName, DeviceState& state,
                           DeviceCapture& capture)
    : m_pipe(pipe), m_path(DevicePipePath(deviceName, pipe)), m_state(state), m_capture(capture) {
  // The slot is registered and every member is set before the thread starts, because Run uses them
  // at once.
  m_state.Register(m_slot);
  m_thread = std::thread(&PipeAcceptor::Run, this);
}

PipeAcceptor::~PipeAcceptor() {
  if (m_thread.joinable()) m_thread.join();
}

void PipeAcceptor::Run() {
  for (;;) {
    DeviceState::Snapshot snapshot = m_state.Read();
    if (snapshot.stopping) break;
    if (!snapshot.answering) {
      StopListening();
      m_state.Acknowledge(m_slot, snapshot.generation);
      ::WaitForSingleObject(m_slot.wake.get(), INFINITE);
      continue;
    }
    if (!Listen()) {
      m_state.Acknowledge(m_slot, snapshot.generation);
      ::WaitForSingleObject(m_slot.wake.get(), kRetryMs);
      continue;
    }
    m_state.Acknowledge(m_slot, snapshot.generation);
    if (!m_connect.pending()) {
      IoResult result = m_connect.Connect(m_listening.get());
      if (result == IoResult::kCompleted) Accept();
      // A failed connect drops the instance, so the next pass creates a fresh one.
      if (result == IoResult::kFailed) m_listening.reset();
      continue;
    }
    HANDLE waits[] = {m_connect.event(), m_slot.wake.get()};
    // A wake from the state, or a failed wait, goes back to read the state again while the connect
    // stays pending.
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) continue;
    IoResult result = m_connect.Finish();
    if (result == IoResult::kCompleted) Accept();
    if (result == IoResult::kFailed) m_listening.reset();
  }
  StopListening();
  m_state.Unregister(m_slot);
  m_sessions.clear();
}

DWORD PipeAcceptor::WantedBufferBytes() const {
  // Only PIPE00 buffers: PIPE01 holds the reply back until it is read.
  return m_pipe == DevicePipe::kOut ? m_state.OutBufferBytes() : 0;
}

UniqueHandle PipeAcceptor::CreateInstance(DWORD bufferBytes) const {
  // Unlimited instances let connected ones stay open while a new one listens.
  HANDLE instance =
      ::CreateNamedPipeA(m_path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                         PIPE_UNLIMITED_INSTANCES, bufferBytes, bufferBytes, 0, nullptr);
  // Failure becomes an empty handle, so that Listen can test it with valid().
  return UniqueHandle(instance == INVALID_HANDLE_VALUE ? nullptr : instance);
}

bool PipeAcceptor::Listen() {
  if (!m_listening) m_listening = CreateInstance(WantedBufferBytes());
  return m_listening.valid();
}

void PipeAcceptor::StopListening() {
  // A host may have connected just before the cancel took hold.
  if (m_connect.pending() && m_connect.Cancel() == IoResult::kCompleted) {
    // The connected instance still goes through admission like any other.
    StartSession(std::move(m_listening));
  }
  m_listening.reset();
}

void PipeAcceptor::Accept() {
  UniqueHandle connected = std::move(m_listening);
  // The connected instance keeps the name alive until the next one listens.
  m_listening = CreateInstance(WantedBufferBytes());
  StartSession(std::move(connected));
}

void PipeAcceptor::StartSession(UniqueHandle connected) {
  // Dropping ended sessions first keeps the list from growing with them.
  ReapFinishedSessions();
  const DeviceState::Admission admission = m_state.AdmitOpen(m_pipe);
  if (admission == DeviceState::Admission::kRefused) {
    // Closed before the session could acknowledge it: open_file fails.
    ::DisconnectNamedPipe(connected.get());
    return;
  }
  m_sessions.push_back(
      std::make_unique<PipeSession>(m_pipe, std::move(connected), m_state, m_capture,
                                    admission == DeviceState::Admission::kAdmittedToBreak));
}

void PipeAcceptor::ReapFinishedSessions() {
  m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                  [](const std::unique_ptr<PipeSession>& session) {
                                    // Set at the end of the session's Run, so erasing it joins a
                                    // thread that has finished serving.
                                    return session->Finished();
                                  }),
                   m_sessions.end());
}
