#include "bench/TimedUpdate.h"

#include "bench/Clock.h"
#include "bench/DeviceWatch.h"
#include "harness/session/UpdateSession.h"
#include "update/UpdateFile.h"

namespace {
// TODO(integrator): the identification request '!' is kIdentificationRequest
// in app/QuelvoDlg.cpp's anonymous namespace; take its size from there once
// a header holds it.
constexpr unsigned long long kRequestBytes = 1;
}  // namespace

bool TimeUpdate(UpdateSession& session, unsigned long long wireBytes, UpdateMoments& moments) {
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
