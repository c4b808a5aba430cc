/*
 * Defines the emulator's knob table and the parsers for the values that follow each knob's word.
 * Each entry pairs a word and an optional alias with its argument kind, its help text, an atStart
 * function that edits EmulatorOptions before the run, and a whileRunning function that calls the
 * DeviceEmulator. A null function means the knob has no option or no command. A caller looks a
 * word up with FindEmulatorKnob, turns the text after it into a KnobValue with ParseKnobArgument,
 * then calls whichever function fits. Help texts are built from a default-constructed
 * DeviceEmulatorConfig, so they state the config's own defaults.
 */
#include "emulator/EmulatorKnobs.h"

#include <windows.h>

#include <climits>
#include <cstdlib>

#include "emulator/DeviceEmulator.h"
#include "emulator/DeviceEmulatorConfig.h"
#include "emulator/EmulatorOptions.h"
#include "emulator/LibraryPipeNames.h"

namespace {
constexpr int kDecimalBase = 10;
constexpr int kBitsPerHexDigit = 4;
constexpr char kNoReply[] = "none";
// Between the two numbers of kPipeOpen and kHold.
constexpr char kValueSeparator = ':';

constexpr DWORD kMebibyte = 1024 * 1024;

// ParseNumber caps kDword values at MAXDWORD, so the cast keeps the whole value.
DWORD AsDword(const KnobValue& value) { return static_cast<DWORD>(value.number); }

// What the help calls the defaults is the config's own.
const DeviceEmulatorConfig kDefaults;
// Uses the same rule as DeviceState's start: present with no attach delay.
const bool kStartsAttached = kDefaults.present && kDefaults.attachAfterMs == 0;

std::string AsText(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Said after a knob that only restates how the device starts.
std::string AtStartTheDefault(bool isDefault) {
  // Appended to the help of attach and resume when their setting equals how the default config
  // starts.
  return isDefault ? " (at start: the default)" : "";
}

// The help divides kLargeBufferBytes by kMebibyte, which would drop a remainder without this
// check.
static_assert(DeviceEmulatorConfig::kLargeBufferBytes % kMebibyte == 0,
              "the help gives the large buffer in whole MiB");
}  // namespace

// One line each; the order is the order of --help.
const EmulatorKnob kEmulatorKnobs[] = {
    {"name", nullptr, KnobArgument::kText, "NAME",
     std::string("device name (default: ") + kDeviceNameVariable + ", else\n" + kDefaults.name +
         ")",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.name = v.text; }, nullptr},
    {"reply", nullptr, KnobArgument::kReply, "HEX|none",
     "the reply to \"!\", e.g. 54303132 (default\n\"" + AsText(kDefaults.reply) + "\")",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.reply = v.bytes; },
     [](RunningEmulator& e, const KnobValue& v) { e.device.SetReply(v.bytes); }},
    {"no-reply", nullptr, KnobArgument::kNone, nullptr, "never answer \"!\" (as reply none)",
     [](EmulatorOptions& o, const KnobValue&) { o.config.reply.clear(); },
     [](RunningEmulator& e, const KnobValue&) { e.device.SetReply({}); }},
    {"empty-reply", nullptr, KnobArgument::kNone, nullptr,
     "answer \"!\" with a message of no bytes\n(until the next reply)",
     [](EmulatorOptions& o, const KnobValue&) { o.config.emptyReply = true; },
     [](RunningEmulator& e, const KnobValue&) { e.device.SetEmptyReply(); }},
    {"reply-delay", nullptr, KnobArgument::kDword, "MS", "answer \"!\" MS ms after it arrived",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.replyDelayMs = AsDword(v); },
     [](RunningEmulator& e, const KnobValue& v) { e.device.SetReplyDelay(AsDword(v)); }},
    {"unplug", "absent", KnobArgument::kNone, nullptr,
     "absent: open_dev and open_file fail, open\nhandles break",
     [](EmulatorOptions& o, const KnobValue&) { o.config.present = false; },
     [](RunningEmulator& e, const KnobValue&) { e.device.Unplug(); }},
    {"attach", nullptr, KnobArgument::kNone, nullptr,
     "present" + AtStartTheDefault(kStartsAttached),
     [](EmulatorOptions& o, const KnobValue&) {
       o.config.present = true;
       // Clearing the delay makes the device present at once, even after an earlier
       // --attach-after.
       o.config.attachAfterMs = 0;
     },
     [](RunningEmulator& e, const KnobValue&) { e.device.Attach(); }},
    {"attach-after", nullptr, KnobArgument::kDword, "MS", "start unplugged, attach after MS ms",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.attachAfterMs = AsDword(v); }, nullptr},
    {"unplug-after", nullptr, KnobArgument::kCount, "N",
     "unplug once N more bytes have arrived on\nPIPE00 (0: never)",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.unplugAfterBytes = v.number; },
     [](RunningEmulator& e, const KnobValue& v) { e.device.UnplugAfterBytes(v.number); }},
    {"stall", nullptr, KnobArgument::kNone, nullptr, "stop reading PIPE00",
     [](EmulatorOptions& o, const KnobValue&) { o.config.stalled = true; },
     [](RunningEmulator& e, const KnobValue&) { e.device.Stall(); }},
    {"resume", nullptr, KnobArgument::kNone, nullptr,
     "read PIPE00 again" + AtStartTheDefault(!kDefaults.stalled),
     [](EmulatorOptions& o, const KnobValue&) { o.config.stalled = false; },
     [](RunningEmulator& e, const KnobValue&) { e.device.Resume(); }},
    {"stall-after", nullptr, KnobArgument::kCount, "N",
     "stall once N more bytes have arrived on\nPIPE00 (0: never)",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.stallAfterBytes = v.number; },
     [](RunningEmulator& e, const KnobValue& v) { e.device.StallAfterBytes(v.number); }},
    {"hold-after", nullptr, KnobArgument::kHold, "N:MS",
     "once N more bytes have arrived on PIPE00,\n"
     "counted within a write, hold MS ms, then\n"
     "read on: the write stays pending, part of\n"
     "it taken (0:0: never)",
     [](EmulatorOptions& o, const KnobValue& v) {
       o.config.holdAfterBytes = v.number;
       // ParseHold caps MS at MAXDWORD, so the cast keeps it whole.
       o.config.holdMs = static_cast<DWORD>(v.milliseconds);
     },
     [](RunningEmulator& e, const KnobValue& v) {
       e.device.HoldAfterBytes(v.number, static_cast<DWORD>(v.milliseconds));
     }},
    {"read-delay", nullptr, KnobArgument::kDword, "MS", "wait MS ms before each read of PIPE00",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.readDelayMs = AsDword(v); },
     [](RunningEmulator& e, const KnobValue& v) { e.device.SetReadDelay(AsDword(v)); }},
    {"start-delay", nullptr, KnobArgument::kDword, "MS",
     "wait MS ms before reading a start command\n"
     "(the first write of a PIPE00 open that is\n"
     "not the lone \"!\"), as a device that first\n"
     "erases its memory",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.startDelayMs = AsDword(v); },
     [](RunningEmulator& e, const KnobValue& v) { e.device.SetStartDelay(AsDword(v)); }},
    {"refuse-open", nullptr, KnobArgument::kPipeOpen, "PIPE00:N",
     "refuse the Nth open of PIPE00 or PIPE01 from\n"
     "now (1: the next, 0: none): open_file\n"
     "returns -1 for it",
     [](EmulatorOptions& o, const KnobValue& v) {
       // N is capped at MAXDWORD and unsigned is 32 bits on Windows, so the value fits.
       o.config.RefusedOpen(v.pipe) = static_cast<unsigned>(v.number);
     },
     [](RunningEmulator& e, const KnobValue& v) {
       e.device.RefuseOpen(v.pipe, static_cast<unsigned>(v.number));
     }},
    {"break-open", nullptr, KnobArgument::kPipeOpen, "PIPE00:N",
     "take the Nth open of PIPE00 or PIPE01 from\n"
     "now (1: the next, 0: none) and close its\n"
     "end at once, staying attached: its\n"
     "transfers fail",
     [](EmulatorOptions& o, const KnobValue& v) {
       o.config.BrokenOpen(v.pipe) = static_cast<unsigned>(v.number);
     },
     [](RunningEmulator& e, const KnobValue& v) {
       e.device.BreakOpen(v.pipe, static_cast<unsigned>(v.number));
     }},
    {"buffer", nullptr, KnobArgument::kDword, "N",
     "PIPE00 buffer in bytes (default " + std::to_string(kDefaults.pipeBufferBytes) +
         ": each\n"
         "write completes once the device has read\n"
         "it, as on USB)",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.pipeBufferBytes = AsDword(v); },
     nullptr},
    {"large-buffer", nullptr, KnobArgument::kNone, nullptr,
     "PIPE00 buffer of " + std::to_string(DeviceEmulatorConfig::kLargeBufferBytes / kMebibyte) +
         " MiB: writes complete at\nonce, for comparison",
     [](EmulatorOptions& o, const KnobValue&) {
       // Only the normal buffer is replaced; smallPipeBufferBytes still applies when stalled or
       // slow.
       o.config.pipeBufferBytes = DeviceEmulatorConfig::kLargeBufferBytes;
     },
     nullptr},
    {"small-buffer", nullptr, KnobArgument::kDword, "N",
     "PIPE00 buffer in bytes when slow or stalled",
     [](EmulatorOptions& o, const KnobValue& v) { o.config.smallPipeBufferBytes = AsDword(v); },
     nullptr},
    {"capture", nullptr, KnobArgument::kText, "PATH",
     "host writes to PATH (raw), their sizes to\n"
     "PATH.sizes (one per line), counters to\n"
     "PATH.state (key=value lines)",
     [](EmulatorOptions& o, const KnobValue& v) { o.capturePath = v.text; }, nullptr},
    {"ready-event", nullptr, KnobArgument::kText, "NAME",
     "set this named event once the pipes listen",
     [](EmulatorOptions& o, const KnobValue& v) { o.readyEvent = v.text; }, nullptr},
    {"stop-event", nullptr, KnobArgument::kText, "NAME", "stop when this named event is set",
     [](EmulatorOptions& o, const KnobValue& v) { o.stopEvent = v.text; }, nullptr},
    {"commands", nullptr, KnobArgument::kNone, nullptr,
     "read commands from standard input; its end\nstops too",
     [](EmulatorOptions& o, const KnobValue&) { o.commands = true; }, nullptr},
    {"quit", nullptr, KnobArgument::kNone, nullptr, "stop", nullptr,
     [](RunningEmulator& e, const KnobValue&) { e.quit = true; }},
    {"help", nullptr, KnobArgument::kNone, nullptr, "print this text (also -h)",
     [](EmulatorOptions& o, const KnobValue&) { o.help = true; }, nullptr},
};
// The entry count is taken from the array's size, so adding an entry to the table is enough.
const size_t kEmulatorKnobCount = sizeof kEmulatorKnobs / sizeof kEmulatorKnobs[0];

namespace {
// For example, 'c' gives 12 and 'g' gives -1, which ParseHexBytes takes as a rejection.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + kDecimalBase;
  if (c >= 'A' && c <= 'F') return c - 'A' + kDecimalBase;
  return -1;
}

bool ParseNumber(const std::string& text, unsigned long long limit, unsigned long long& value) {
  // strtoull would read an empty string as 0 with end at the terminator, so empty text is rejected
  // first.
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, kDecimalBase);
  // The whole text must be digits: "250" gives 250, "25x" stops at 'x' and fails, and "5000000000"
  // fails against MAXDWORD.
  return *end == '\0' && value <= limit;
}

bool ParseHold(const std::string& text, KnobValue& value) {
  // Splits at the first colon: "512:200" gives N 512 and MS 200, while "1:2:3" fails because "2:3"
  // is not a number.
  size_t separator = text.find(kValueSeparator);
  return separator != std::string::npos &&
         ParseNumber(text.substr(0, separator), ULLONG_MAX, value.number) &&
         ParseNumber(text.substr(separator + 1), MAXDWORD, value.milliseconds);
}

bool ParsePipeOpen(const std::string& text, KnobValue& value) {
  size_t separator = text.find(kValueSeparator);
  if (separator == std::string::npos) return false;
  std::string pipeName = text.substr(0, separator);
  // The name before the colon must be one that DevicePipeFromName accepts; N after it is capped at
  // MAXDWORD.
  return DevicePipeFromName(pipeName.c_str(), value.pipe) &&
         ParseNumber(text.substr(separator + 1), MAXDWORD, value.number);
}
}  // namespace

bool ParseHexBytes(const std::string& text, std::vector<unsigned char>& bytes) {
  // Pairs of digits are read, so an odd length is rejected before `bytes` is touched. For example,
  // "0a1F" gives {0x0A, 0x1F}. Empty text succeeds with no bytes, and a bad digit returns false
  // with the bytes read so far left in `bytes`.
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t index = 0; index < text.size(); index += 2) {
    int high = HexDigit(text[index]);
    int low = HexDigit(text[index + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<unsigned char>((high << kBitsPerHexDigit) | low));
  }
  return true;
}

bool ParseKnobArgument(KnobArgument argument, const std::string& text, KnobValue& value) {
  switch (argument) {
    case KnobArgument::kNone:
      return true;
    case KnobArgument::kCount:
      return ParseNumber(text, ULLONG_MAX, value.number);
    case KnobArgument::kDword:
      return ParseNumber(text, MAXDWORD, value.number);
    case KnobArgument::kReply:
      // The word none is the only way to give an empty reply here, since empty hex is rejected
      // below.
      if (text == kNoReply) {
        value.bytes.clear();
        return true;
      }
      return ParseHexBytes(text, value.bytes) && !value.bytes.empty();
    case KnobArgument::kPipeOpen:
      return ParsePipeOpen(text, value);
    case KnobArgument::kHold:
      return ParseHold(text, value);
    case KnobArgument::kText:
      value.text = text;
      // value.text is set even when empty text then makes the parse fail.
      return !text.empty();
  }
  // Only a value outside the listed enumerators reaches this line.
  return false;
}

const EmulatorKnob* FindEmulatorKnob(const std::string& word) {
  for (size_t index = 0; index < kEmulatorKnobCount; ++index) {
    const EmulatorKnob& knob = kEmulatorKnobs[index];
    // The first match in table order wins, and the comparison is case-sensitive. The alias is
    // tested for null before the compare, because comparing a std::string with a null pointer is
    // undefined.
    if (word == knob.word || (knob.alias && word == knob.alias)) return &knob;
  }
  return nullptr;
}
