#pragma once
// How the device library and the emulated device find each other: three named
// pipes per device, named after the device. The device name comes from the
// environment so that every test can run its own device.
#include <cstddef>
#include <string>

// The device's three pipes.
enum class DevicePipe {
  kPresence,  // opened and closed by open_dev
  kOut,       // "PIPE00", host to device
  kIn,        // "PIPE01", device to host
};
constexpr int kDevicePipeCount = 3;

constexpr char kDeviceNameVariable[] = "QUELVO_DEVICE";
constexpr char kDefaultDeviceName[] = "QuelvoDevice";
constexpr char kPipePathPrefix[] = "\\\\.\\pipe\\";
constexpr const char* kPipeSuffixes[kDevicePipeCount] = {".dev", ".PIPE00", ".PIPE01"};
// A QUELVO_DEVICE that does not fit, terminator included, gives the default.
constexpr unsigned kMaxDeviceNameBytes = 200;

// The device sends this one-byte message on each open of PIPE00 and PIPE01
// that it takes; open_file reads it before it returns the handle. A device
// that refuses an open closes its end instead.
constexpr unsigned char kOpenAccepted = 'A';

// The device name in force for this process right now (see
// CurrentDeviceNameInto in LibraryPipeNames.h).
std::string CurrentDeviceName();

// "\\.\pipe\<deviceName>.dev", ".PIPE00" or ".PIPE01".
std::string DevicePipePath(const std::string& deviceName, DevicePipe pipe);

// A device name no other process or test uses: "<prefix>-<pid>-<tick>-<n>".
std::string UniqueDeviceName(const char* prefix);
