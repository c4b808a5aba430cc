/*
 * Reads the command line into EmulatorOptions, applies one standard-input command to a running
 * device, and builds the help text, all through the shared knob table. An option is looked up by
 * its word after "--" and needs a start handler. A command is looked up by its bare word and needs
 * a run handler. Either way, the value text is parsed by the knob's argument kind before the
 * handler gets it.
 */
#include "emulator/EmulatorOptions.h"

#include <sstream>

#include "emulator/DevicePipeNames.h"
#include "emulator/EmulatorKnobs.h"

namespace {
constexpr char kOptionPrefix[] = "--";
// Minus one drops the terminating null, so the prefix length is 2.
constexpr size_t kOptionPrefixLength = sizeof kOptionPrefix - 1;
constexpr char kShortHelp[] = "-h";
constexpr char kHelpWord[] = "help";
constexpr size_t kKnobColumn = 24;
constexpr size_t kWhereColumn = 12;

const char kUsageHead[] =
    "DeviceEmulator [--KNOB [VALUE]]...\n"
    "A knob marked \"start\" is an option, --KNOB [VALUE]; one marked \"run\" is\n"
    "a command, KNOB [VALUE], read while the device runs, one per line from\n"
    "standard input with --commands.\n\n";

// The knob that `option` names ("--word", or "-h"); nullptr for none.
const EmulatorKnob* KnobOfOption(const std::string& option) {
  if (option == kShortHelp) return FindEmulatorKnob(kHelpWord);
  // Comparing only the first two characters also turns away options shorter than the prefix, such
  // as "-".
  if (option.compare(0, kOptionPrefixLength, kOptionPrefix) != 0) return nullptr;
  const EmulatorKnob* knob = FindEmulatorKnob(option.substr(kOptionPrefixLength));
  // A knob with only a run handler is not an option.
  return knob && knob->atStart ? knob : nullptr;
}

// `text` padded to `width`, and at least one space after it.
std::string Padded(std::string text, size_t width) {
  // For example, "ab" at width 5 becomes "ab   ", and a 30-character text at width 24 becomes 31
  // characters, so the columns never run together.
  text.resize(text.size() < width ? width : text.size() + 1, ' ');
  return text;
}

std::string KnobColumn(const EmulatorKnob& knob) {
  std::string text = std::string("  ") + knob.word;
  if (knob.valueName) text += std::string(" ") + knob.valueName;
  if (knob.alias) text += std::string(" (") + knob.alias + ")";
  return Padded(text, kKnobColumn);
}

std::string WhereColumn(const EmulatorKnob& knob) {
  std::string where = knob.atStart ? "start" : "";
  // Yields "start", "run", "start, run" or an empty column.
  if (knob.whileRunning) where += knob.atStart ? ", run" : "run";
  return Padded(where, kWhereColumn);
}

// Continuation lines of the help start under its first line.
std::string IndentedHelp(const std::string& help) {
  std::string text;
  for (char c : help) {
    text += c;
    // 36 spaces, the knob and where columns together.
    if (c == '\n') text.append(kKnobColumn + kWhereColumn, ' ');
  }
  return text;
}
}  // namespace

bool ParseEmulatorOptions(int argc, char** argv, EmulatorOptions& options, std::string& error) {
  options.config.name = CurrentDeviceName();
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    const EmulatorKnob* knob = KnobOfOption(option);
    const bool takesValue = knob && knob->argument != KnobArgument::kNone;
    // The next argument becomes the value only for a knob that takes one; past the end of argv the
    // value text is empty.
    const std::string text = takesValue && index + 1 < argc ? argv[index + 1] : "";
    KnobValue value;
    // No kind of value is empty, so a missing one fails here too.
    if (!knob || !ParseKnobArgument(knob->argument, text, value)) {
      error = "bad option or value: " + option;
      return false;
    }
    knob->atStart(options, value);
    // The value word is skipped only after it has parsed.
    if (takesValue) ++index;
  }
  return true;
}

bool ApplyEmulatorCommand(const std::string& line, DeviceEmulator& device, bool& quit) {
  std::istringstream words(line);
  std::string command, argument;
  // Only the first two whitespace-separated words are read; any further words are ignored.
  words >> command >> argument;
  if (command.empty()) return true;
  const EmulatorKnob* knob = FindEmulatorKnob(command);
  KnobValue value;
  if (!knob || !knob->whileRunning || !ParseKnobArgument(knob->argument, argument, value)) {
    return false;
  }
  // quit starts false and only the knob's handler can raise it; the caller's flag is never cleared
  // here.
  RunningEmulator emulator{device, false};
  knob->whileRunning(emulator, value);
  if (emulator.quit) quit = true;
  return true;
}

std::string EmulatorUsage() {
  std::string usage = kUsageHead;
  for (size_t index = 0; index < kEmulatorKnobCount; ++index) {
    const EmulatorKnob& knob = kEmulatorKnobs[index];
    usage += KnobColumn(knob) + WhereColumn(knob) + IndentedHelp(knob.help) + "\n";
  }
  return usage;
}
