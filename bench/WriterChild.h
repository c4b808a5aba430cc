#pragma once
// This program started again as a writer of its own, with `arguments` after
// its path, as the program under test is a process of its own: under Wine a
// writer in the device's process gets through the pipe faster.
#include <string>

class DeviceEmulator;

// Runs the child and waits until the device holds the start command and
// `payloadBytes` after it; the seconds from the start command's arrival to
// the last byte, or a negative value when the child or the device failed.
double TimeWriterChild(DeviceEmulator& device, const std::string& arguments, unsigned payloadBytes);
