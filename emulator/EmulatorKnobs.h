#pragma once
// DeviceEmulator.exe's knobs, each written once: its word, what follows it,
// its help, and what it does at start (as the option --word) and to the
// running device (as the command word, read from standard input with
// --commands). The command line, the commands and --help all read this table.
#include <cstddef>
#include <string>
#include <vector>

#include "emulator/DevicePipeNames.h"

struct EmulatorOptions;
class DeviceEmulator;

// What follows a knob's word.
enum class KnobArgument {
  kNone,
  kCount,     // decimal, 64 bits
  kDword,     // decimal, 32 bits
  kReply,     // hex bytes such as 54514C, or "none" for no reply
  kPipeOpen,  // PIPE00:N or PIPE01:N, N decimal, 32 bits
  kHold,      // N:MS, N decimal, 64 bits, MS decimal, 32 bits
  kText,      // anything but empty
};

struct KnobValue {
  unsigned long long number = 0;        // kCount, kDword, kPipeOpen, kHold (N)
  unsigned long long milliseconds = 0;  // kHold (MS)
  std::vector<unsigned char> bytes;     // kReply
  DevicePipe pipe = DevicePipe::kOut;   // kPipeOpen
  std::string text;                     // kText
};

// What a command acts on.
struct RunningEmulator {
  DeviceEmulator& device;
  bool quit;
};

struct EmulatorKnob {
  const char* word;
  const char* alias;  // another word for the same knob, or nullptr
  KnobArgument argument;
  const char* valueName;  // in the help, such as "MS"; nullptr with no argument
  std::string help;       // '\n' starts a continuation line
  // Either may be nullptr: no option, or no command.
  void (*atStart)(EmulatorOptions& options, const KnobValue& value);
  void (*whileRunning)(RunningEmulator& emulator, const KnobValue& value);
};

extern const EmulatorKnob kEmulatorKnobs[];
extern const size_t kEmulatorKnobCount;

// The knob whose word or alias is `word`; nullptr for none.
const EmulatorKnob* FindEmulatorKnob(const std::string& word);

// False when `text` is no value of `argument`.
bool ParseKnobArgument(KnobArgument argument, const std::string& text, KnobValue& value);

// "54514C" -> {0x54, 0x51, 0x4C}; false for odd lengths or non-hex digits.
bool ParseHexBytes(const std::string& text, std::vector<unsigned char>& bytes);
