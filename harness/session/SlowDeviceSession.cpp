/*
 * Builds a session whose emulated device waits before each read, with one firmware image already
 * written as the first stage's file.
 */
#include "harness/session/SlowDeviceSession.h"

#include "harness/session/UpdateImages.h"

SlowDeviceSession::SlowDeviceSession(DWORD readDelayMs, size_t payloadBytes, unsigned seed)
    : UpdateSession(SlowDevice(readDelayMs)), firmware(MakeImage(payloadBytes, seed)) {
  AddStageFile(kFirstStage, firmware);
}

DeviceEmulatorConfig SlowDeviceSession::SlowDevice(DWORD readDelayMs) {
  DeviceEmulatorConfig config;
  // Every other field keeps its default.
  config.readDelayMs = readDelayMs;
  return config;
}
