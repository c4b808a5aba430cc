#pragma once
// The pipe calls of the image sender and the identification listener,
// bounded: once the transfer's deadline has passed or its stop flag is set,
// the calls give up (PipeCalls::GivenUp), no transfer is issued and no poll
// waits, so a pending transfer is cancelled at its next poll. A transfer the
// device does not take thus ends at its deadline, however long the polls of
// a wait last here (a one-millisecond wait can take fifteen), and a stopped
// one within a poll. Every call that goes ahead is made by the calls beneath.
#include <atomic>

#include "device/PipeCalls.h"

class DeadlineCalls : public PipeCalls {
 public:
  // A transfer that only its stop flag ends.
  static constexpr DWORD kNoDeadline = INFINITE;

  explicit DeadlineCalls(PipeCalls& beneath) : m_beneath(beneath) {}

  // The deadline falls `milliseconds` from now, in real time; a non-zero
  // `*stop` ends the transfer too. Holds until the next start.
  void StartDeadline(DWORD milliseconds, const std::atomic<LONG>* stop = nullptr);
  // The stop flag is set.
  bool Stopped() const;

  DWORD Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length, DWORD* bytes,
              OVERLAPPED* record) override;
  bool AwaitCompletion(OVERLAPPED* record, DWORD milliseconds) override;
  DWORD Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override;
  void Cancel(HANDLE pipe) override;
  DWORD QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override;
  void PauseWhileEnding() override;
  // The deadline has passed or the stop flag is set.
  bool GivenUp() const override;

 private:
  PipeCalls& m_beneath;
  ULONGLONG m_deadline = 0;
  const std::atomic<LONG>* m_stop = nullptr;
};
