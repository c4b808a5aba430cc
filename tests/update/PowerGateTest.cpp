// The power gate: what the system's power status says, and when an update
// asks before it starts. Wine always reports mains power, so the table is
// the system's answer itself.
#include "update/PowerGate.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The values follow the Windows SYSTEM_POWER_STATUS encoding: ACLineStatus is 0 offline, 1 online
// and 255 unknown. BatteryFlag is a bit set where 1, 2, 8 and 128 mean high, low, charging and no
// system battery, and 255 means unknown; 255 also serves as an unknown BatteryLifePercent.
constexpr BYTE kOffline = 0;
constexpr BYTE kOnline = 1;
constexpr BYTE kUnknown = 255;
constexpr BYTE kHigh = 1;
constexpr BYTE kLow = 2;
constexpr BYTE kCharging = 8;
constexpr BYTE kNoBattery = 128;

// Starts from a zeroed struct so the lifetime fields stay zero; saver goes in the byte right after
// BatteryLifePercent, where 1 means the battery saver is on.
SYSTEM_POWER_STATUS Status(BYTE acLine, BYTE flags, BYTE percent, BYTE saver) {
  SYSTEM_POWER_STATUS status = {};
  status.ACLineStatus = acLine;
  status.BatteryFlag = flags;
  status.BatteryLifePercent = percent;
  // The fourth byte, whatever the header calls it.
  std::memcpy(reinterpret_cast<BYTE*>(&status) + 3, &saver, 1);
  return status;
}

// The table pins the rule. Mains never asks, even with the saver on. On battery, 20 % does not
// ask, 19 % and 0 % do, and the saver asks even at 80 %. An unknown charge or line never asks, and
// a no-battery flag reads as mains even when the line status is unknown.
TEST(PowerGateTest, AsksOnlyOnBatteryBelowTwentyPercentOrWithTheSaverOn) {
  struct PowerCase {
    const char* what;
    SYSTEM_POWER_STATUS status;
    bool asks;
    const char* words;
  };
  const PowerCase cases[] = {
      {"mains, charging", Status(kOnline, kCharging, 15, 0), false, "mains"},
      {"mains with the saver on", Status(kOnline, kLow, 15, 1), false, "mains"},
      {"battery high", Status(kOffline, kHigh, 80, 0), false, "battery 80 %"},
      {"battery at the limit", Status(kOffline, 0, 20, 0), false, "battery 20 %"},
      {"battery just below", Status(kOffline, kLow, 19, 0), true, "battery 19 %"},
      {"battery empty", Status(kOffline, kLow, 0, 0), true, "battery 0 %"},
      {"battery saver at a high charge", Status(kOffline, kHigh, 80, 1), true,
       "battery 80 %, battery saver on"},
      {"battery, charge unknown", Status(kOffline, kUnknown, kUnknown, 0), false,
       "battery, charge unknown"},
      {"unknown", Status(kUnknown, kUnknown, kUnknown, 0), false, "unknown"},
      {"no system battery (a desktop PC)", Status(kUnknown, kNoBattery, kUnknown, 0), false,
       "mains"},
  };
  for (const PowerCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The decision and the words both come from this one reading, so they cannot disagree about
    // the status.
    const PowerReading reading = ReadingOf(c.status);
    EXPECT_EQ(BatteryAsks(reading), c.asks);
    EXPECT_EQ(PowerWords(reading), c.words);
  }
}

TEST(PowerGateTest, WineReportsMainsAndSoNothingIsAsked) {
  // The live read goes through the same decision as the table; on mains it must not ask.
  EXPECT_FALSE(BatteryAsks(ReadSystemPower()));
}

}  // namespace
