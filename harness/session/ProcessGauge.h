#pragma once
// What another process holds and uses, read from outside through a handle
// with query rights: its handles, private bytes, threads and processor time.
#include <windows.h>

// What a process holds at one moment; zeros for what cannot be read.
struct ProcessHoldings {
  DWORD handles = 0;
  SIZE_T privateBytes = 0;
  DWORD threads = 0;
};

class ProcessGauge {
 public:
  explicit ProcessGauge(HANDLE process) : m_process(process) {}

  ProcessHoldings Holdings() const;
  DWORD Handles() const;
  // Private bytes now, and the system's own peak of them; 0 when unreadable.
  // Windows gives them as PrivateUsage. Wine leaves that at 0 and gives the
  // private (anonymous resident) bytes as the page-file usage, whose peak it
  // does not keep: a caller that wants the peak there samples often.
  SIZE_T PrivateBytes() const;
  SIZE_T PeakPrivateBytes() const;
  DWORD Threads() const;
  // User and kernel time so far, in seconds; negative when unreadable.
  double CpuSeconds() const;

 private:
  HANDLE m_process;
};
