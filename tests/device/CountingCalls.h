#pragma once
// The real pipe calls, counted, with room for the test to act on the peer
// right before a poll or a cancel.
#include <functional>

#include "device/PipeCalls.h"

class CountingCalls : public PipeCalls {
 public:
  DWORD Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length, DWORD* bytes,
              OVERLAPPED* record) override;
  bool AwaitCompletion(OVERLAPPED* record, DWORD milliseconds) override;
  DWORD Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override;
  void Cancel(HANDLE pipe) override;
  DWORD QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override;
  void PauseWhileEnding() override;
  // Gives up once `giveUpAtPoll` polls have been made (0: never).
  bool GivenUp() const override { return giveUpAtPoll > 0 && polls >= giveUpAtPoll; }

  int issues = 0;
  int polls = 0;
  int waits = 0;
  // What waiting cost: polls that found the transfer still pending, and
  // waits that ran their whole bound without it completing.
  int pendingPolls = 0;
  int fullWaits = 0;
  // The longest bound any wait was given.
  DWORD longestWaitMs = 0;
  int cancels = 0;
  int endQueries = 0;
  int endPauses = 0;
  int giveUpAtPoll = 0;
  // Set when a transfer was issued on a record whose last transfer had not
  // ended: the system could then write into it twice.
  bool issuedOnPendingRecord = false;
  OVERLAPPED* lastRecord = nullptr;

  // Run right after each issue.
  std::function<void()> afterIssue;
  // Run before the wait, poll or cancel of the given number, counted from 1.
  std::function<void(int wait)> beforeWait;
  std::function<void(int poll)> beforePoll;
  std::function<void(int cancel)> beforeCancel;
  // Replaces the real CancelIo when set.
  std::function<void(HANDLE pipe)> cancel;
  // Run before each query whether a cancelled transfer has ended.
  std::function<void(int query)> beforeEndQuery;
};
