#pragma once
// DeviceEmulator.exe's command line and the commands it reads from standard
// input with --commands, both read through the knob table (EmulatorKnobs.h).
#include <string>

#include "emulator/DeviceEmulatorConfig.h"

class DeviceEmulator;

struct EmulatorOptions {
  DeviceEmulatorConfig config;
  std::string capturePath;  // empty: no capture files
  std::string readyEvent;   // empty: none
  std::string stopEvent;    // empty: none
  bool commands = false;    // read commands from standard input
  bool help = false;
};

// False with `error` set when the command line is not understood.
bool ParseEmulatorOptions(int argc, char** argv, EmulatorOptions& options, std::string& error);

// One command line such as "unplug" or "read-delay 50"; an empty line does
// nothing. Sets `quit` for "quit"; false for an unknown command or a bad value.
bool ApplyEmulatorCommand(const std::string& line, DeviceEmulator& device, bool& quit);

// The --help text: every knob of the table, as an option, a command or both.
std::string EmulatorUsage();
