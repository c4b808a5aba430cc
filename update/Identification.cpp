#include "update/Identification.h"

#include "device/PipeTransfer.h"

Identification::Verdict Identification::Run(UniqueHandle pipe) {
  m_slot = std::make_shared<ListenerSlot>();
  m_slot->calls = m_calls;
  m_replyMs = 0;
  const ULONGLONG requestedAtMs = ::GetTickCount64();
  {
    // The request's outcome is not examined; the reply tells. One byte may
    // be issued again: the device takes it whole or not at all.
    char request = kIdentificationRequest;
    PipeTransfer transfer;
    transfer.BoundedTransfer(pipe.get(), TransferDirection::kWrite, &request, sizeof request,
                             kIdentificationPollBudget);
  }
  pipe.reset();

  UniqueHandle listener = StartAckListener(m_slot);
  if (!listener) return Verdict::kNoThread;
  PumpUntil(listener.get(), requestedAtMs + kReplyLimitMs, true);
  // The flag and the reply are read only once the listener has ended.
  m_slot->stop.store(1, std::memory_order_release);
  if (!PumpUntil(listener.get(), ::GetTickCount64() + kListenerStopLimitMs, false)) {
    // Left behind, never killed: it may hold the loader's or the heap's
    // lock. It keeps its slot, and the stop flag keeps it from reading on
    // once it comes back.
    return Verdict::kNoReply;
  }
  if (m_closeRequested) return Verdict::kClosed;
  if (!m_slot->identified.load(std::memory_order_acquire)) return Verdict::kNotOurDevice;
  m_replyMs = static_cast<DWORD>(m_slot->repliedAtMs - requestedAtMs);
  return Verdict::kIdentified;
}

bool Identification::PumpUntil(HANDLE listener, ULONGLONG untilMs, bool untilClosed) {
  // The dialog goes on painting and its timer ticking meanwhile.
  for (;;) {
    if (untilClosed && m_closeRequested) {
      return ::WaitForSingleObject(listener, 0) == WAIT_OBJECT_0;
    }
    const ULONGLONG now = ::GetTickCount64();
    if (now >= untilMs) return ::WaitForSingleObject(listener, 0) == WAIT_OBJECT_0;
    if (m_pump.PumpOnce(listener, static_cast<DWORD>(untilMs - now))) return true;
  }
}
