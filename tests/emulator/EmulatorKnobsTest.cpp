// DeviceEmulator.exe's knobs: every option and command that scripts and tests
// use is understood, a bad value is refused, and --help lists them all.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emulator/EmulatorKnobs.h"
#include "emulator/EmulatorOptions.h"
#include "harness/support/TestFiles.h"
#include "tests/emulator/EmulatedDeviceTest.h"

namespace {
// "--name x --stall" -> the options it gives, or false.
bool Parse(const std::string& commandLine, EmulatorOptions& options) {
  // The first word is the program name, as in a real argv, so the words from the command line
  // start at index 1.
  std::vector<std::string> words = {"DeviceEmulator"};
  std::istringstream in(commandLine);
  // Splitting on whitespace means no word can hold a space; "--capture C:\\cap.bin" works only
  // because its path has none.
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<char*> argv;
  // Each argv entry points into a string in `words`, so `words` must not grow or be destroyed
  // while the parser runs; both live until the return.
  for (std::string& word : words) argv.push_back(&word[0]);
  // The parser's error text is dropped: the cases check only whether the line was taken.
  std::string error;
  return ParseEmulatorOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

struct OptionCase {
  const char* commandLine;
  // The predicate checks just the fields the option should set; the other fields are not looked
  // at.
  std::function<bool(const EmulatorOptions&)> holds;
};

// Written apart from the knob table: the options in use by scripts/run.sh,
// the tests and the fault campaign, with what each must set.
const OptionCase kOptionCases[] = {
    {"--name Dev1", [](const EmulatorOptions& o) { return o.config.name == "Dev1"; }},
    {"--reply 54313233",
     [](const EmulatorOptions& o) { return o.config.reply == BytesOf("T123"); }},
    {"--reply none", [](const EmulatorOptions& o) { return o.config.reply.empty(); }},
    {"--no-reply", [](const EmulatorOptions& o) { return o.config.reply.empty(); }},
    {"--absent", [](const EmulatorOptions& o) { return !o.config.present; }},
    {"--unplug", [](const EmulatorOptions& o) { return !o.config.present; }},
    {"--attach-after 300", [](const EmulatorOptions& o) { return o.config.attachAfterMs == 300; }},
    {"--unplug-after 4117",
     [](const EmulatorOptions& o) { return o.config.unplugAfterBytes == 4117; }},
    {"--stall", [](const EmulatorOptions& o) { return o.config.stalled; }},
    {"--stall-after 1", [](const EmulatorOptions& o) { return o.config.stallAfterBytes == 1; }},
    {"--read-delay 50", [](const EmulatorOptions& o) { return o.config.readDelayMs == 50; }},
    {"--hold-after 532:3000",
     [](const EmulatorOptions& o) {
       // The value splits at the colon into the byte count before it and the hold time after it,
       // and both must land.
       return o.config.holdAfterBytes == 532 && o.config.holdMs == 3000;
     }},
    {"--reply-delay 1500", [](const EmulatorOptions& o) { return o.config.replyDelayMs == 1500; }},
    {"--empty-reply", [](const EmulatorOptions& o) { return o.config.emptyReply; }},
    {"--break-open PIPE00:2",
     [](const EmulatorOptions& o) { return o.config.breakPipe00Open == 2; }},
    {"--start-delay 15000",
     [](const EmulatorOptions& o) { return o.config.startDelayMs == 15000; }},
    {"--buffer 8192", [](const EmulatorOptions& o) { return o.config.pipeBufferBytes == 8192; }},
    {"--large-buffer",
     [](const EmulatorOptions& o) {
       // This option takes no value and sets the buffer to the config's named large size.
       return o.config.pipeBufferBytes == DeviceEmulatorConfig::kLargeBufferBytes;
     }},
    {"--small-buffer 2",
     [](const EmulatorOptions& o) { return o.config.smallPipeBufferBytes == 2; }},
    {"--refuse-open PIPE00:3 --refuse-open PIPE01:1",
     [](const EmulatorOptions& o) {
       // Repeating --refuse-open with different pipes fills two separate counters; the second word
       // does not replace the first.
       return o.config.refusePipe00Open == 3 && o.config.refusePipe01Open == 1;
     }},
    {"--capture C:\\cap.bin",
     [](const EmulatorOptions& o) { return o.capturePath == "C:\\cap.bin"; }},
    {"--ready-event R", [](const EmulatorOptions& o) { return o.readyEvent == "R"; }},
    {"--stop-event S", [](const EmulatorOptions& o) { return o.stopEvent == "S"; }},
    {"--commands", [](const EmulatorOptions& o) { return o.commands; }},
    {"--help", [](const EmulatorOptions& o) { return o.help; }},
    {"-h", [](const EmulatorOptions& o) { return o.help; }},
    // The later word wins, and a value may look like an option.
    {"--stall --resume", [](const EmulatorOptions& o) { return !o.config.stalled; }},
    {"--name --stall",
     [](const EmulatorOptions& o) { return o.config.name == "--stall" && !o.config.stalled; }},
};

// Each case parses into a fresh EmulatorOptions, so no case can see another's settings.
TEST(EmulatorOptions, SetWhatEachOptionSays) {
  for (const OptionCase& c : kOptionCases) {
    EmulatorOptions options;
    // ASSERT ends the whole test at the first refused line, before its predicate would be checked
    // on half-filled options.
    ASSERT_TRUE(Parse(c.commandLine, options)) << c.commandLine;
    EXPECT_TRUE(c.holds(options)) << c.commandLine;
  }
}

TEST(EmulatorOptions, RefuseWhatTheyDoNotKnowOrCannotRead) {
  // Each line is refused for one reason: an unknown word, a word without dashes, a command-only
  // word (quit), a missing or unreadable value, a too-large number, an odd-length or non-hex
  // reply, a pipe other than PIPE00 or PIPE01, or a hold pair lacking either half.
  const char* kBad[] = {
      "--bogus",
      "stall",
      "--quit",
      "--read-delay",
      "--read-delay x",
      "--read-delay -",
      "--buffer 4294967296",
      "--reply",
      "--reply 5",
      "--reply 5G",
      "--refuse-open PIPE02:1",
      "--refuse-open PIPE00",
      "--refuse-open PIPE00:",
      "--hold-after 512",
      "--hold-after 512:",
      "--hold-after :3000",
      "--name",
  };
  // Only the false result is checked, not what the options hold after a refusal.
  for (const char* commandLine : kBad) {
    EmulatorOptions options;
    EXPECT_FALSE(Parse(commandLine, options)) << commandLine;
  }
}

TEST(EmulatorOptions, HelpHasOneLinePerKnob) {
  const std::string usage = EmulatorUsage();
  for (size_t index = 0; index < kEmulatorKnobCount; ++index) {
    // The pattern is newline, two spaces, the word and a space; the trailing space keeps a word
    // that begins another, like stall and stall-after, from matching the longer word's line.
    const std::string line = std::string("\n  ") + kEmulatorKnobs[index].word + " ";
    size_t at = usage.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    // A second search starting one past the first hit must find nothing, so each knob has exactly
    // one line.
    EXPECT_EQ(usage.find(line, at + 1), std::string::npos) << line;
  }
}

// The cells of a Markdown table row, trimmed; an escaped "\|" stays inside
// its cell.
std::vector<std::string> RowCells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  // Starting at 1 skips the row's leading '|'; each later unescaped '|' closes a cell, and text
  // after the last '|' is dropped. Example: "| `x` | yes | no |" gives "`x`", "yes", "no".
  for (size_t at = 1; at < row.size(); ++at) {
    // A "\|" does not close the cell; it stays in the cell with its backslash.
    if (row[at] == '|' && row[at - 1] != '\\') {
      // Spaces and a '\r' left by getline on CRLF lines are trimmed; a blank cell becomes "".
      const size_t first = cell.find_first_not_of(" \r");
      const size_t last = cell.find_last_not_of(" \r");
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += row[at];
    }
  }
  return cells;
}

// Where a knob is taken: as a start option, as a command while running.
using KnobPlaces = std::pair<bool, bool>;

// The developers' list of faults is the knob table's: each row of its table
// names one knob, and each knob has one row that says where it is taken, so
// a command-only knob listed as an option (which the emulator refuses) fails.
TEST(EmulatorKnobs, DocsListEveryKnob) {
  const std::vector<unsigned char> bytes = ReadBytes(BinPath("docs\\emulator.md"));
  // Empty bytes mean the file was not found beside the binaries (or is empty), and the test stops.
  ASSERT_FALSE(bytes.empty()) << "docs/emulator.md beside the tests";
  std::istringstream doc(std::string(bytes.begin(), bytes.end()));
  std::map<std::string, KnobPlaces> listed;
  const std::string rowStart = "| `";
  for (std::string line; std::getline(doc, line);) {
    // Only lines starting "| `" are knob rows; the header and separator rows start otherwise and
    // are skipped.
    if (line.compare(0, rowStart.size(), rowStart) != 0) continue;
    const std::vector<std::string> cells = RowCells(line);
    // A row needs at least the word cell and the two place cells.
    ASSERT_GE(cells.size(), 3u) << line;
    for (size_t place = 1; place <= 2; ++place) {
      // Both place cells must read exactly yes or no; anything else is reported, and below it
      // counts as no.
      EXPECT_TRUE(cells[place] == "yes" || cells[place] == "no") << line;
    }
    // The word runs from after the opening backtick to the first space or backtick: "`stall-after
    // n`" gives "stall-after".
    const std::string word = cells[0].substr(1, cells[0].find_first_of(" `", 1) - 1);
    const KnobPlaces places(cells[1] == "yes", cells[2] == "yes");
    // emplace fails on a word already listed, so a second row is reported and the first row's
    // places are kept.
    EXPECT_TRUE(listed.emplace(word, places).second) << "listed twice: " << word;
  }
  std::map<std::string, KnobPlaces> knobs;
  for (size_t index = 0; index < kEmulatorKnobCount; ++index) {
    const EmulatorKnob& knob = kEmulatorKnobs[index];
    // A knob is an option when it has an atStart handler and a command when it has a whileRunning
    // handler.
    knobs[knob.word] = KnobPlaces(knob.atStart != nullptr, knob.whileRunning != nullptr);
  }
  // The maps compare both keys and places, so a missing row, an extra row or a wrong place each
  // fail.
  EXPECT_EQ(listed, knobs);
}

using EmulatorCommands = EmulatedDeviceTest;

TEST_F(EmulatorCommands, AreTheOptionWordsAndActOnTheRunningDevice) {
  StartDevice();
  bool quit = false;
  struct Step {
    const char* line;
    bool present;
  };
  // Each step is a command line and whether the device must be present after it: only unplug,
  // attach and absent change presence. "attach\r\n" shows a trailing CRLF is taken, "" shows an
  // empty line is taken, and the "0" values set each fault back off.
  const Step kSteps[] = {{"unplug", false},
                         {"attach", true},
                         {"absent", false},
                         {"attach\r\n", true},
                         {"", true},
                         {"stall", true},
                         {"resume", true},
                         {"read-delay 5", true},
                         {"read-delay 0", true},
                         {"start-delay 15000", true},
                         {"start-delay 0", true},
                         {"reply 54", true},
                         {"reply none", true},
                         {"no-reply", true},
                         {"unplug-after 0", true},
                         {"stall-after 0", true},
                         {"refuse-open PIPE01:0", true},
                         {"break-open PIPE00:0", true},
                         {"hold-after 0:0", true},
                         {"reply-delay 0", true},
                         {"empty-reply", true}};
  for (const Step& step : kSteps) {
    // The result says whether the line was taken; `quit` is written only by the quit command.
    EXPECT_TRUE(ApplyEmulatorCommand(step.line, *device, quit)) << step.line;
    EXPECT_EQ(device->IsPresent(), step.present) << step.line;
  }
  // No step, not even the empty line, sets `quit`.
  EXPECT_FALSE(quit);
  EXPECT_TRUE(ApplyEmulatorCommand("quit", *device, quit));
  EXPECT_TRUE(quit);
}

TEST_F(EmulatorCommands, RefuseWhatTheyDoNotKnowOrCannotRead) {
  StartDevice();
  bool quit = false;
  // Refused: an unknown word, the option spelling with dashes, start-only knobs (name, capture,
  // large-buffer), and missing or unreadable values.
  const char* kBad[] = {"bogus",        "--stall",       "name Other",          "capture x",
                        "large-buffer", "read-delay",    "read-delay x",        "reply 5",
                        "reply",        "stall-after -", "refuse-open PIPE02:1"};
  for (const char* line : kBad) {
    EXPECT_FALSE(ApplyEmulatorCommand(line, *device, quit)) << line;
  }
  EXPECT_FALSE(quit);
  // Refused lines leave the device present as StartDevice left it.
  EXPECT_TRUE(device->IsPresent());
}

TEST_F(EmulatorCommands, RefuseOpenMakesTheNextOpenFail) {
  StartDevice();
  bool quit = false;
  // After this command the first open of PIPE00 fails and the one after it is taken.
  ASSERT_TRUE(ApplyEmulatorCommand("refuse-open PIPE00:1", *device, quit));
  EXPECT_FALSE(OpenPipe("PIPE00"));
  EXPECT_TRUE(OpenPipe("PIPE00"));
}
}  // namespace
