#pragma once
// What waiting on the device costs the program's own transfer layer: an image
// written with device/PipeTransfer and the sender's poll budgets, from a
// process of its own, counting polls that found a write still pending and
// waits that ran their whole millisecond. Two poll rules side by side: the
// program's (a poll waits for the completion and returns when it comes) and
// the earlier one (a poll that missed slept its whole millisecond). On a
// stock Windows timer each full wait costs a tick of 15.6 ms.
#include <windows.h>

#include <string>

class DeviceEmulator;

enum class PollRule { kWaitForCompletion, kSleepAfterMiss };

struct WaitCost {
  double seconds = 0;  // start command's arrival to the last byte
  ULONG pendingPolls = 0;
  ULONG fullWaits = 0;
};

class WaitCostWriter {
 public:
  explicit WaitCostWriter(DeviceEmulator& device) : m_device(device) {}

  bool Send(DWORD payloadBytes, PollRule rule, WaitCost& cost);

  // The child's part: arguments after kChildSwitch. False on any failure.
  static bool RunChild(int argc, char** argv);

  static constexpr char kChildSwitch[] = "--wait-cost-writer";

 private:
  DeviceEmulator& m_device;
};
