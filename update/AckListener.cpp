#include "update/AckListener.h"

#include <atomic>
#include <cstring>

#include "device/DeviceLibrary.h"
#include "device/PipeTransfer.h"
#include "update/DeadlineCalls.h"
#include "update/SharedState.h"

namespace {
// A device that does not answer keeps the listener reading this many times
// (each read waits up to two budgets, some two seconds), far longer than the
// update run waits for the reply (kIdentificationLimitMs in
// update/UpdateRun.h), which then stops it: the run's clock, not this
// count, bounds the identification.
constexpr DWORD kListeningPasses = 3002;
constexpr DWORD kReplyPollBudget = 1000;
constexpr BYTE kDeviceIdentity = 'T';

std::atomic<LONG> g_bStopListening{0};

// A read that completed with nothing in it: neither a byte counted nor one
// written into the cleared buffer. A driver that misreports the count of a
// real reply still has its bytes looked at.
bool NothingArrived(const PipeTransfer& transfer) {
  return transfer.LastByteCount() == 0 && g_ackReply[0] == 0;
}
}  // namespace

void ResetListenerStop() { g_bStopListening.store(0, std::memory_order_release); }

void RequestListenerStop() { g_bStopListening.store(1, std::memory_order_release); }

UINT __cdecl AckListenerThread(LPVOID) {
  // The library stays loaded while its pipe is open: the handle is declared
  // after it and so closed first.
  DeviceLibrary library;
  UniqueHandle pipe;
  if (library.Load(DeviceLibrary::kOpenFile)) pipe.reset(library.OpenFile(kPipeIn));
  const HANDLE reply = pipe ? pipe.get() : INVALID_HANDLE_VALUE;

  // Told to stop, no read is issued, a pending one is cancelled at its next
  // poll and no poll waits: the listener ends within moments and still closes
  // its pipe and frees the library itself.
  DeadlineCalls calls(PipeCalls::Real());
  calls.StartDeadline(DeadlineCalls::kNoDeadline, &g_bStopListening);
  PipeTransfer transfer(calls);
  for (DWORD pass = 0; pass < kListeningPasses && !calls.Stopped(); ++pass) {
    // Only what this read brings is this run's reply.
    std::memset(g_ackReply, 0, sizeof g_ackReply);
    if (transfer.BoundedTransfer(reply, TransferDirection::kRead, g_ackReply, kAckReplySize,
                                 kReplyPollBudget) != TransferOutcome::kCompleted) {
      continue;
    }
    // An empty read is no reply: listen on.
    if (NothingArrived(transfer)) continue;
    if (g_ackReply[0] == kDeviceIdentity) g_bDeviceAck.store(1, std::memory_order_release);
    break;
  }
  return 1;
}
