#pragma once
// What waiting on the device costs, counted over the whole process: polls of
// a bounded wait that found the transfer still pending, and waits that ran
// their whole bound without the transfer completing. Where a timer tick is
// coarse (15.6 ms on a stock Windows), each full wait costs a tick, so these
// counts tell what a run would cost there.
#include <windows.h>

struct TransferCounts {
  ULONG pendingPolls;
  ULONG fullWaits;
};

namespace transfer_counters {
void CountPendingPoll();
void CountFullWait();
TransferCounts Read();
void Reset();
}  // namespace transfer_counters
