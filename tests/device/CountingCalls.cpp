/*
 * Counts each pipe call, runs the test's hook for it, and then makes the real call through
 * PipeCalls, so a test can act on the peer at an exact point. The counts add up over the object's
 * whole life.
 */
#include "tests/device/CountingCalls.h"

DWORD CountingCalls::Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length,
                           DWORD* bytes, OVERLAPPED* record) {
  ++issues;
  // Checked before the real issue, so a record whose earlier transfer is still pending sets the
  // flag.
  if (!HasOverlappedIoCompleted(record)) issuedOnPendingRecord = true;
  lastRecord = record;
  DWORD error = PipeCalls::Issue(pipe, direction, buffer, length, bytes, record);
  if (afterIssue) afterIssue();
  return error;
}

DWORD CountingCalls::Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  ++polls;
  // The count passed to the hook includes this poll, so the first poll sees 1.
  if (beforePoll) beforePoll(polls);
  const DWORD state = PipeCalls::Poll(pipe, record, bytes);
  if (state == ERROR_IO_INCOMPLETE) ++pendingPolls;
  return state;
}

bool CountingCalls::AwaitCompletion(OVERLAPPED* record, DWORD milliseconds) {
  ++waits;
  if (milliseconds > longestWaitMs) longestWaitMs = milliseconds;
  if (beforeWait) beforeWait(waits);
  const bool signalled = PipeCalls::AwaitCompletion(record, milliseconds);
  // A wait that returns unsignalled is counted as one that ran its whole bound.
  if (!signalled) ++fullWaits;
  return signalled;
}

void CountingCalls::Cancel(HANDLE pipe) {
  ++cancels;
  if (beforeCancel) beforeCancel(cancels);
  // When a replacement is set, the real cancel is not made at all.
  if (cancel)
    cancel(pipe);
  else
    PipeCalls::Cancel(pipe);
}

DWORD CountingCalls::QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) {
  ++endQueries;
  if (beforeEndQuery) beforeEndQuery(endQueries);
  return PipeCalls::QueryEnd(pipe, record, bytes);
}

// Only counts the pause and never sleeps, so ending a transfer adds no time to the test.
void CountingCalls::PauseWhileEnding() { ++endPauses; }
