/*
 * Formats the current local time as ISO 8601 with milliseconds and the UTC offset, the offset
 * taken as the difference between the local and UTC FILETIMEs of the same instant.
 */
#include "records/RunRecord.h"

#include <windows.h>

#include <cstdio>

namespace {
// FILETIME counts 100 ns units: 10 million a second, 600 million a minute.
constexpr long long kFileTimeUnitsPerMinute = 60LL * 10 * 1000 * 1000;
constexpr int kMinutesPerHour = 60;

long long FileTimeUnits(const FILETIME& time) {
  return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}
}  // namespace

std::string IsoLocalTimeNow() {
  FILETIME utc;
  ::GetSystemTimeAsFileTime(&utc);
  FILETIME local;
  SYSTEMTIME parts;
  // Either conversion failing gives an empty string.
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &parts)) {
    return std::string();
  }
  // The offset in force now, as the local time was reckoned with it.
  const long long offsetMinutes =
      (FileTimeUnits(local) - FileTimeUnits(utc)) / kFileTimeUnitsPerMinute;
  // Sign and magnitude are split so that -330 minutes prints as -05:30.
  const long long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u%c%02d:%02d", parts.wYear,
                parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond,
                parts.wMilliseconds, offsetMinutes < 0 ? '-' : '+',
                static_cast<int>(absolute / kMinutesPerHour),
                static_cast<int>(absolute % kMinutesPerHour));
  return text;
}
