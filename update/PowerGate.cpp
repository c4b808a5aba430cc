/*
 * Turns the system's power status into a PowerReading and decides from it whether an update asks
 * before it starts. ReadSystemPower fetches the status and hands it to ReadingOf, which keeps only
 * the fields it can read with certainty. BatteryAsks and PowerWords then judge and describe that
 * reading.
 */
#include "update/PowerGate.h"

#include <cstring>

namespace {
constexpr BYTE kAcOffline = 0;
constexpr BYTE kAcOnline = 1;
constexpr BYTE kNoSystemBattery = 128;
constexpr BYTE kUnknownBatteryFlag = 255;
constexpr BYTE kUnknownPercentByte = 255;
constexpr int kFullPercent = 100;
// The battery saver's flag is the structure's fourth byte: named
// SystemStatusFlag by newer SDKs and reserved by older headers, so it is read
// by its place rather than by either name.
constexpr size_t kSaverFlagOffset = 3;
constexpr BYTE kSaverOn = 1;
static_assert(sizeof(SYSTEM_POWER_STATUS) == 12, "the structure's layout is fixed by the system");
}  // namespace

PowerReading ReadingOf(const SYSTEM_POWER_STATUS& status) {
  PowerReading reading;
  BYTE saverFlag = 0;
  std::memcpy(&saverFlag, reinterpret_cast<const BYTE*>(&status) + kSaverFlagOffset, 1);
  reading.saver = saverFlag == kSaverOn;
  // A charge is kept only within 0 to 100: 255, or any byte above 100, leaves percent at
  // kUnknownPercent.
  if (status.BatteryLifePercent != kUnknownPercentByte &&
      status.BatteryLifePercent <= kFullPercent) {
    reading.percent = status.BatteryLifePercent;
  }
  // The unknown flag 255 has the 128 bit set too, so it is ruled out first; otherwise 255 & 128
  // would read as a PC without a battery.
  const bool noBattery =
      status.BatteryFlag != kUnknownBatteryFlag && (status.BatteryFlag & kNoSystemBattery) != 0;
  if (status.ACLineStatus == kAcOnline || noBattery) {
    reading.source = PowerReading::Source::kMains;
  } else if (status.ACLineStatus == kAcOffline) {
    reading.source = PowerReading::Source::kBattery;
  }
  return reading;
}

PowerReading ReadSystemPower() {
  SYSTEM_POWER_STATUS status = {};
  // A failed call gives the default reading, an unknown source, for which BatteryAsks never asks.
  if (!::GetSystemPowerStatus(&status)) return PowerReading();
  return ReadingOf(status);
}

bool BatteryAsks(const PowerReading& reading) {
  if (reading.source != PowerReading::Source::kBattery) return false;
  if (reading.saver) return true;
  // An unknown charge does not ask; with 19 % it asks, with 20 % it does not.
  return reading.percent != PowerReading::kUnknownPercent && reading.percent < kLowBatteryPercent;
}

std::string PowerWords(const PowerReading& reading) {
  switch (reading.source) {
    case PowerReading::Source::kMains:
      return "mains";
    case PowerReading::Source::kUnknown:
      return "unknown";
    case PowerReading::Source::kBattery:
      break;
  }
  std::string words = "battery";
  // With 15 % this gives "battery 15 %"; with an unknown charge, "battery, charge unknown".
  words += reading.percent == PowerReading::kUnknownPercent
               ? ", charge unknown"
               : " " + std::to_string(reading.percent) + " %";
  if (reading.saver) words += ", battery saver on";
  return words;
}
