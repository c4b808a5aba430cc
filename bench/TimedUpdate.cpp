#include "bench/TimedUpdate.h"

#include "bench/Clock.h"
#include "bench/DeviceWatch.h"
#include "harness/session/UpdateSession.h"
#include "update/Identification.h"
#include "update/UpdateFile.h"

namespace {
constexpr unsigned long long kRequestBytes = sizeof kIdentificationRequest;
// A person reads the status line before clicking; the program may use that
// moment (reading the first image), as it would with a person.
constexpr DWORD kBeforeClickMs = 1000;
}  // namespace

bool TimeUpdate(UpdateSession& session, unsigned long long wireBytes, UpdateMoments& moments) {
  ::Sleep(kBeforeClickMs);
  session.device.ClearCapture();
  DeviceWatch watch(session.device);
  moments.click = bench::NowSeconds();
  if (!session.ClickUpdate()) return false;
  moments.request = watch.WaitForBytes(kRequestBytes);
  if (moments.request < 0) return false;
  moments.firstStart = watch.WaitForBytes(kRequestBytes + kStartCommandSize);
  if (moments.firstStart < 0) return false;
  moments.lastByte = watch.WaitForBytes(kRequestBytes + wireBytes);
  return moments.lastByte >= 0;
}
