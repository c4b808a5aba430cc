#pragma once
// The PC's power before an update: on battery below kLowBatteryPercent, or
// with the battery saver on, the update asks before it starts, for a PC that
// shuts down mid-image can leave the device unusable. On mains power, without
// a battery or when the system cannot tell, nothing is asked.
#include <windows.h>

#include <string>

// Below this charge an update on battery asks first.
constexpr int kLowBatteryPercent = 20;

struct PowerReading {
  enum class Source { kMains, kBattery, kUnknown };
  Source source = Source::kUnknown;
  // 0 to 100; kUnknownPercent when the system cannot tell.
  int percent = kUnknownPercent;
  bool saver = false;

  static constexpr int kUnknownPercent = -1;
};

// What GetSystemPowerStatus's answer says.
PowerReading ReadingOf(const SYSTEM_POWER_STATUS& status);
// The PC's power now; unknown when the system cannot tell.
PowerReading ReadSystemPower();

// True when the update asks before it starts.
bool BatteryAsks(const PowerReading& reading);
// For the log: "mains", "battery 15 %", "battery 80 %, battery saver on",
// "unknown".
std::string PowerWords(const PowerReading& reading);
