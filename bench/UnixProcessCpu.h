#pragma once
// A Wine program's processor time as the host counts it, from its process's
// /proc entry on drive Z:. Under Wine, GetProcessTimes of another process
// reports next to nothing for a program that mostly waits, while the host
// counts the time its calls spend in Wine's own code. Not available on
// Windows.
#include <string>

class UnixProcessCpu {
 public:
  // The host process whose command line names `windowsPath` (a program's
  // full path); none found: every reading is negative.
  explicit UnixProcessCpu(const std::string& windowsPath);

  // Busy seconds of the process so far (user and system); negative when
  // unreadable.
  double BusySeconds() const;

 private:
  std::string m_statPath;
};
