#include "update/AckListener.h"

#include <cstring>

#include "device/DeviceLibrary.h"
#include "device/PipeTransfer.h"
#include "framework/WorkerThread.h"
#include "update/DeadlineCalls.h"

namespace {
// A device that does not answer keeps the listener reading this many times
// (each read waits up to two budgets, some two seconds), far longer than the
// identification waits for the reply (kReplyLimitMs in
// update/Identification.h), which then stops it: the clock, not this count,
// bounds the identification.
constexpr DWORD kListeningPasses = 3002;
constexpr DWORD kReplyPollBudget = 1000;
constexpr BYTE kDeviceIdentity = 'T';
constexpr UINT kListenerExitCode = 1;

// A read that completed with nothing in it: neither a byte counted nor one
// written into the cleared buffer. A driver that misreports the count of a
// real reply still has its bytes looked at.
bool NothingArrived(const PipeTransfer& transfer, const BYTE* reply) {
  return transfer.LastByteCount() == 0 && reply[0] == 0;
}

void Listen(ListenerSlot& slot) {
  // The library stays loaded while its pipe is open: the handle is declared
  // after it and so closed first.
  DeviceLibrary library;
  UniqueHandle pipe;
  if (library.Load(DeviceLibrary::kOpenFile)) pipe.reset(library.OpenFile(kPipeIn));
  const HANDLE reply = pipe ? pipe.get() : INVALID_HANDLE_VALUE;

  // Told to stop, no read is issued, a pending one is cancelled at its next
  // poll and no poll waits: the listener ends within moments and still closes
  // its pipe and frees the library itself.
  DeadlineCalls calls(slot.calls ? *slot.calls : PipeCalls::Real());
  calls.StartDeadline(DeadlineCalls::kNoDeadline, &slot.stop);
  PipeTransfer transfer(calls);
  for (DWORD pass = 0; pass < kListeningPasses && !calls.Stopped(); ++pass) {
    // Only what this read brings is the reply.
    std::memset(slot.reply, 0, sizeof slot.reply);
    if (transfer.BoundedTransfer(reply, TransferDirection::kRead, slot.reply, kAckReplySize,
                                 kReplyPollBudget) != TransferOutcome::kCompleted) {
      continue;
    }
    // An empty read is no reply: listen on.
    if (NothingArrived(transfer, slot.reply)) continue;
    slot.repliedAtMs = ::GetTickCount64();
    if (slot.reply[0] == kDeviceIdentity) slot.identified.store(1, std::memory_order_release);
    break;
  }
}
}  // namespace

UniqueHandle StartAckListener(const std::shared_ptr<ListenerSlot>& slot) {
  auto* shared = new std::shared_ptr<ListenerSlot>(slot);
  UniqueHandle listener = AfxBeginThread(AckListenerThread, shared);
  // The listener did not start and never takes its share.
  if (!listener) delete shared;
  return listener;
}

UINT __cdecl AckListenerThread(LPVOID param) {
  // The listener's share of the slot, let go as it returns.
  const std::unique_ptr<std::shared_ptr<ListenerSlot>> shared(
      static_cast<std::shared_ptr<ListenerSlot>*>(param));
  Listen(**shared);
  return kListenerExitCode;
}
