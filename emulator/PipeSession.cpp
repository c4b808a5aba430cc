#include "emulator/PipeSession.h"

#include <vector>

namespace {
// One read takes a whole host write of any usual size.
constexpr DWORD kReadBufferBytes = 64 * 1024;
constexpr DWORD kWaitCount = 3;
// How often a held start command's pipe is looked at: for the write's
// arrival, and for a host that has closed its handle meanwhile.
constexpr DWORD kHoldLookMs = 10;
// Two bytes tell a lone "!" from a longer first write.
constexpr DWORD kPeekBytes = 2;
// How long a pipe the device is to break waits for the host to read its
// acceptance; open_file reads it at once.
constexpr DWORD kAcceptanceReadMs = 5000;
}  // namespace

PipeSession::PipeSession(DevicePipe pipe, UniqueHandle connected, DeviceState& state,
                         DeviceCapture& capture, bool breakAfterAcceptance)
    : m_pipe(pipe),
      m_instance(std::move(connected)),
      m_state(state),
      m_capture(capture),
      m_breakAfterAcceptance(breakAfterAcceptance) {
  m_state.Register(m_slot);
  m_replugs = m_state.Read().replugs;
  // Taken here, on the acceptor's thread, so that turns follow connections.
  if (m_pipe == DevicePipe::kOut) m_outTurn = m_state.TakeOutTurn();
  m_thread = std::thread(&PipeSession::Run, this);
}

PipeSession::~PipeSession() {
  if (m_thread.joinable()) m_thread.join();
}

void PipeSession::Run() {
  Serve();
  m_instance.reset();
  m_state.CountClose(m_pipe);
  m_state.Unregister(m_slot);
  m_finished = true;
}

void PipeSession::Serve() {
  // Offered ahead of anything else on the pipe and never waited for: a host
  // that opened PIPE00 without the device library does not read it. Lives
  // until the serving ends, while the handle is still open.
  OverlappedIo acceptance;
  if (m_pipe != DevicePipe::kPresence) {
    acceptance.Write(m_instance.get(), &kOpenAccepted, sizeof kOpenAccepted);
  }
  if (m_breakAfterAcceptance) {
    // The host must have read the acceptance, or open_file would fail
    // instead: a flush returns once the other end has read everything.
    if (acceptance.pending()) ::WaitForSingleObject(acceptance.event(), kAcceptanceReadMs);
    ::FlushFileBuffers(m_instance.get());
    // The opens after it take their turn.
    if (m_pipe == DevicePipe::kOut) m_state.EndOutTurn(m_outTurn);
    return;
  }
  switch (m_pipe) {
    case DevicePipe::kPresence:
      ServePresence();
      break;
    case DevicePipe::kOut:
      ServeOut();
      m_state.EndOutTurn(m_outTurn);
      break;
    case DevicePipe::kIn:
      ServeIn();
      break;
  }
}

bool PipeSession::Continue(DeviceState::Snapshot& snapshot) {
  snapshot = m_state.Read();
  if (snapshot.stopping || !snapshot.present || snapshot.replugs != m_replugs) return false;
  m_state.Acknowledge(m_slot, snapshot.generation);
  return true;
}

bool PipeSession::WatchForClose(OverlappedIo& watch) {
  if (watch.pending()) return true;
  // The host never writes here; whatever it might write is dropped.
  IoResult result = watch.Read(m_instance.get(), m_discard, sizeof m_discard);
  return result != IoResult::kFailed;
}

void PipeSession::ServePresence() {
  OverlappedIo watch;
  DeviceState::Snapshot snapshot;
  while (Continue(snapshot)) {
    if (!WatchForClose(watch)) return;
    if (!watch.pending()) continue;
    HANDLE waits[] = {watch.event(), m_slot.wake.get()};
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 &&
        watch.Finish() == IoResult::kFailed) {
      return;
    }
  }
}

DWORD PipeSession::StartCommandHoldMs(DWORD startDelayMs) {
  if (!m_startCommandDue || startDelayMs == 0) return 0;
  // A peek reads within the first message and leaves it in the pipe: the
  // host's write stays pending, as it does until a USB device takes it.
  unsigned char first[kPeekBytes] = {};
  DWORD peeked = 0;
  DWORD available = 0;
  // A pipe that cannot be looked at is read at once: the read tells why.
  if (!::PeekNamedPipe(m_instance.get(), first, kPeekBytes, &peeked, &available, nullptr)) return 0;
  if (m_startCommandSeenMs == 0) {
    if (available == 0) return kHoldLookMs;
    if (DeviceState::IsIdentificationRequest(first, peeked)) return 0;
    m_startCommandSeenMs = ::GetTickCount64();
  }
  const ULONGLONG held = ::GetTickCount64() - m_startCommandSeenMs;
  if (held >= startDelayMs) return 0;
  const ULONGLONG rest = startDelayMs - held;
  return rest < kHoldLookMs ? static_cast<DWORD>(rest) : kHoldLookMs;
}

bool PipeSession::HeldMidWrite(unsigned long long inWrite) {
  if (m_holdEndMs == 0) {
    const DWORD holdMs = m_state.TakeHold(inWrite);
    if (holdMs == 0) return false;
    m_holdEndMs = ::GetTickCount64() + holdMs;
  }
  const ULONGLONG now = ::GetTickCount64();
  if (now >= m_holdEndMs) {
    m_holdEndMs = 0;
    return false;
  }
  // Woken early by a change of state, the caller looks at it and comes back.
  ::WaitForSingleObject(m_slot.wake.get(), static_cast<DWORD>(m_holdEndMs - now));
  return true;
}

DWORD PipeSession::ReadLimit(unsigned long long inWrite) const {
  const unsigned long long before = m_state.BytesBeforeHold(inWrite);
  return before == 0 || before > kReadBufferBytes ? kReadBufferBytes : static_cast<DWORD>(before);
}

void PipeSession::Record(const unsigned char* data, size_t size) {
  if (!DeviceState::IsIdentificationRequest(data, size)) m_startCommandDue = false;
  // The device reacts before the write shows in the capture, so that a test
  // that has seen the write also sees the reply queued and the faults fired.
  if (m_state.OnWriteReceived(data, size, m_slot)) m_instance.reset();
  m_capture.Record(data, size);
}

void PipeSession::ServeOut() {
  std::vector<unsigned char> buffer(kReadBufferBytes);
  std::vector<unsigned char> message;  // a write longer than one read
  OverlappedIo read;
  DeviceState::Snapshot snapshot;
  while (Continue(snapshot)) {
    if (snapshot.stalled || !m_state.IsOutTurn(m_outTurn)) {
      ::WaitForSingleObject(m_slot.wake.get(), INFINITE);
      continue;
    }
    const DWORD holdMs = StartCommandHoldMs(snapshot.startDelayMs);
    if (holdMs > 0) {
      ::WaitForSingleObject(m_slot.wake.get(), holdMs);
      continue;
    }
    if (HeldMidWrite(message.size())) continue;
    if (snapshot.readDelayMs > 0 &&
        ::WaitForSingleObject(m_slot.wake.get(), snapshot.readDelayMs) == WAIT_OBJECT_0) {
      continue;
    }
    // A message read with a smaller buffer takes the first part of the
    // host's write and leaves its rest, and the write, pending.
    IoResult result = read.Read(m_instance.get(), buffer.data(), ReadLimit(message.size()));
    if (result == IoResult::kPending) {
      HANDLE waits[] = {read.event(), m_slot.wake.get()};
      bool woken = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
      result = woken ? read.Cancel() : read.Finish();
    }
    if (result == IoResult::kFailed) {
      if (read.error() == ERROR_OPERATION_ABORTED) continue;
      return;  // the host has closed its handle
    }
    if (result == IoResult::kMoreData || !message.empty()) {
      message.insert(message.end(), buffer.begin(), buffer.begin() + read.bytes());
      if (result == IoResult::kMoreData) continue;
      Record(message.data(), message.size());
      message.clear();
    } else {
      Record(buffer.data(), read.bytes());
    }
  }
}

void PipeSession::ServeIn() {
  OverlappedIo watch;
  // The reply is offered with a write that, on this pipe without a buffer,
  // completes only when the host reads it; until then it stays with the
  // device and is withdrawn if another handle reads it first.
  OverlappedIo offer;
  std::vector<unsigned char> reply;
  unsigned long long offeredId = 0;
  // A reply the host read right before it closed its handle has been taken:
  // left pending, it would answer the next open as if the device had spoken.
  auto settleOffer = [&] {
    if (offer.pending() && offer.Cancel() == IoResult::kCompleted) m_state.ReplyTaken(offeredId);
  };
  DeviceState::Snapshot snapshot;
  while (Continue(snapshot)) {
    if (!WatchForClose(watch)) {
      settleOffer();
      return;
    }
    unsigned long long pendingId = m_state.PendingReplyId();
    if (offer.pending() && pendingId != offeredId) {
      if (offer.Cancel() == IoResult::kCompleted) m_state.ReplyTaken(offeredId);
      continue;
    }
    if (!offer.pending() && pendingId != 0 && m_state.PendingReply(reply, offeredId)) {
      IoResult result =
          // An empty reply is a message of no bytes; its buffer is never read.
          offer.Write(m_instance.get(), reply.empty() ? m_discard : reply.data(),
                      static_cast<DWORD>(reply.size()));
      if (result == IoResult::kCompleted) m_state.ReplyTaken(offeredId);
      if (result == IoResult::kFailed) return;
      continue;
    }
    HANDLE waits[kWaitCount];
    DWORD count = 0;
    if (watch.pending()) waits[count++] = watch.event();
    if (offer.pending()) waits[count++] = offer.event();
    waits[count++] = m_slot.wake.get();
    // A reply that is not due yet is looked at again when it is.
    const DWORD dueInMs = offer.pending() ? 0 : m_state.ReplyDueInMs();
    const DWORD timeoutMs = dueInMs > 0 ? dueInMs : INFINITE;
    DWORD fired = ::WaitForMultipleObjects(count, waits, FALSE, timeoutMs) - WAIT_OBJECT_0;
    if (fired >= count || waits[fired] == m_slot.wake.get()) continue;
    if (waits[fired] == watch.event()) {
      if (watch.Finish() == IoResult::kFailed) {
        settleOffer();
        return;
      }
    } else {
      IoResult result = offer.Finish();
      if (result == IoResult::kCompleted) m_state.ReplyTaken(offeredId);
      if (result == IoResult::kFailed) return;
    }
  }
}
