#pragma once
// A session whose device pauses before each read it takes, with one firmware
// image as the first stage's file: a send that lasts long enough for a test
// to act while an image is on its way.
#include <windows.h>

#include "harness/session/UpdateSession.h"
#include "harness/support/Bytes.h"

class SlowDeviceSession : public UpdateSession {
 public:
  // The device pauses `readDelayMs` before each read; the firmware image has
  // `payloadBytes` of payload made from `seed`. Not started: a test may add
  // more files first.
  SlowDeviceSession(DWORD readDelayMs, size_t payloadBytes, unsigned seed);

  const Bytes firmware;

 private:
  static DeviceEmulatorConfig SlowDevice(DWORD readDelayMs);
};
