/*
 * Keeps the two process-wide counts as atomics, so workers add to them and a reporter reads or
 * resets them without a lock.
 */
#include "device/TransferCounters.h"

#include <atomic>

namespace {
// Written by whichever worker transfers, read by whoever reports.
std::atomic<ULONG> g_pendingPolls{0};
std::atomic<ULONG> g_fullWaits{0};
}  // namespace

namespace transfer_counters {
// Relaxed increments are never lost, but they order no other memory.
void CountPendingPoll() { g_pendingPolls.fetch_add(1, std::memory_order_relaxed); }

void CountFullWait() { g_fullWaits.fetch_add(1, std::memory_order_relaxed); }

TransferCounts Read() {
  // The two loads are separate, so a pair read while transfers run may come from slightly
  // different moments.
  return TransferCounts{g_pendingPolls.load(std::memory_order_relaxed),
                        g_fullWaits.load(std::memory_order_relaxed)};
}

void Reset() {
  g_pendingPolls.store(0, std::memory_order_relaxed);
  g_fullWaits.store(0, std::memory_order_relaxed);
}
}  // namespace transfer_counters
