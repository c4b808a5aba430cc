// The command line: what each good line asks for, that every bad one is
// caught, with the first word that was not understood, and which unknown
// switches are passed over.
#include "unattended/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness/support/TestFiles.h"

namespace {

// One expected parse: each CommandLine field the suite compares, with "" for a text left empty and
// kDefault for a wait the line does not set or sets to a refused value.
struct LineCase {
  const char* name;
  const char* text;
  bool understood;
  bool unattended;
  bool help;
  const char* folder;
  unsigned waitSeconds;
  const char* logFile;
  const char* notUnderstood;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

constexpr unsigned kDefault = kDefaultWaitSeconds;

// Lines read without refusal. Together they show option names matched case aside after either / or
// -, blanks and tabs as separators, a value running from the first colon so a drive letter's colon
// stays in it, quotes grouping a word and dropped from it, and a backslash before a closing quote
// kept in the value rather than escaping the quote. The wait takes 0 and 604800, the latter equal
// to kMaxWaitSeconds.
const LineCase kGoodLines[] = {
    {"Empty", "", true, false, false, "", kDefault, "", ""},
    {"OnlyBlanks", " \t ", true, false, false, "", kDefault, "", ""},
    {"Auto", "/auto", true, true, false, "", kDefault, "", ""},
    {"DashAndAnyCase", "-AuTo", true, true, false, "", kDefault, "", ""},
    {"EveryOption", "/AUTO /Folder:C:\\Updates /WAIT:600 /Log:bench.log", true, true, false,
     "C:\\Updates", 600, "bench.log", ""},
    {"FolderWithoutAuto", "/folder:..\\updates", true, false, false, "..\\updates", kDefault, "",
     ""},
    {"QuotedValueKeepsItsLastBackslash", "/folder:\"C:\\My Updates\\\" /auto", true, true, false,
     "C:\\My Updates\\", kDefault, "", ""},
    {"QuotedWholeWord", "\"/log:C:\\Bench Logs\\run.log\"", true, false, false, "", kDefault,
     "C:\\Bench Logs\\run.log", ""},
    {"ColonInTheValue", "/log:C:\\a.log", true, false, false, "", kDefault, "C:\\a.log", ""},
    {"TabsBetween", "\t/auto\t/wait:7\t", true, true, false, "", 7, "", ""},
    {"WaitZero", "/auto /wait:0", true, true, false, "", 0, "", ""},
    {"WaitAtItsLimit", "/wait:604800", true, false, false, "", kMaxWaitSeconds, "", ""},
    {"QuestionMark", "/?", true, false, true, "", kDefault, "", ""},
    {"HelpInCapitals", "-HELP", true, false, true, "", kDefault, "", ""},
};

// Lines with a refused word: notUnderstood holds the first refused word as written, or a phrase
// for a rule spanning words, such as /? beside /auto or an unclosed quote. What was read elsewhere
// stays set: /auto before or after the bad word leaves unattended true, a refused value leaves its
// field at the default, and an option given twice keeps its first value. Without /auto an unknown
// switch is passed over, yet on a line refused for another word it is named when it comes first
// (UnknownBesideAWrongForm); a value past unsigned range is refused, not wrapped.
const LineCase kBadLines[] = {
    {"UnknownWithAuto", "/auto /force", false, true, false, "", kDefault, "", "/force"},
    {"UnknownBesideAWrongForm", "/force /wait:soon", false, false, false, "", kDefault, "",
     "/force"},
    {"ValueOnAFlag", "/auto:yes", false, true, false, "", kDefault, "", "/auto:yes"},
    {"FolderWithoutValue", "/folder", false, false, false, "", kDefault, "", "/folder"},
    {"FolderEmptyValue", "/folder:", false, false, false, "", kDefault, "", "/folder:"},
    {"LogEmptyQuotedValue", "/log:\"\"", false, false, false, "", kDefault, "", "/log:"},
    {"WaitWithoutValue", "/auto /wait", false, true, false, "", kDefault, "", "/wait"},
    {"WaitNegative", "/auto /wait:-1", false, true, false, "", kDefault, "", "/wait:-1"},
    {"WaitFraction", "/auto /wait:1.5", false, true, false, "", kDefault, "", "/wait:1.5"},
    {"WaitWord", "/auto /wait:soon", false, true, false, "", kDefault, "", "/wait:soon"},
    {"WaitOverItsLimit", "/wait:604801", false, false, false, "", kDefault, "", "/wait:604801"},
    {"WaitPastUnsigned", "/wait:99999999999999999999", false, false, false, "", kDefault, "",
     "/wait:99999999999999999999"},
    {"GivenTwice", "/log:a.log /log:b.log", false, false, false, "", kDefault, "a.log",
     "/log:b.log"},
    // /auto after the bad word still keeps the usage box away.
    {"AutoAfterABadWord", "/bogus /auto", false, true, false, "", kDefault, "", "/bogus"},
    {"AutoTwice", "/auto -AUTO", false, true, false, "", kDefault, "", "-AUTO"},
    {"HelpWithAuto", "/auto /?", false, true, true, "", kDefault, "", "/? with /auto"},
    // A quote left open takes the rest of the line into one word: never a
    // folder or log, and an /auto it swallowed still keeps the box away.
    {"OpenQuoteSwallowsAuto", "/folder:\"D:\\Upd /auto", false, true, false, "", kDefault, "",
     "a quote that is not closed: /folder:D:\\Upd /auto"},
    {"OpenQuoteSwallowsAutoInCapitals", "\"/log:x.log -AUTO:now", false, true, false, "", kDefault,
     "", "a quote that is not closed: /log:x.log -AUTO:now"},
    {"OpenQuoteAfterAuto", "/auto /log:\"C:\\a b.log", false, true, false, "", kDefault, "",
     "a quote that is not closed: /log:C:\\a b.log"},
    {"OpenQuoteWithoutAuto", "/folder:\"C:\\My Updates", false, false, false, "", kDefault, "",
     "a quote that is not closed: /folder:C:\\My Updates"},
    {"ThirdQuoteOpensAgain", "\"/folder:C:\\x\" \"/auto", false, true, false, "C:\\x", kDefault, "",
     "a quote that is not closed: /auto"},
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, ReadsWhatTheLineAsks) {
  const LineCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.text);
  // Every field is compared, so a refused line also shows which options took effect before and
  // after the refused word.
  EXPECT_EQ(line.understood, c.understood);
  EXPECT_EQ(line.unattended, c.unattended);
  EXPECT_EQ(line.help, c.help);
  EXPECT_EQ(line.folder, c.folder);
  EXPECT_EQ(line.waitSeconds, c.waitSeconds);
  EXPECT_EQ(line.logFile, c.logFile);
  EXPECT_EQ(line.notUnderstood, c.notUnderstood);
}

// Shared by both instantiations; gtest accepts only letters, digits and underscores in parameter
// names, which every case name here keeps to.
auto CaseName = [](const ::testing::TestParamInfo<LineCase>& info) {
  return std::string(info.param.name);
};

// The Good and Bad prefixes keep the two tables' test names apart.
INSTANTIATE_TEST_SUITE_P(Good, CommandLineTest, ::testing::ValuesIn(kGoodLines), CaseName);
INSTANTIATE_TEST_SUITE_P(Bad, CommandLineTest, ::testing::ValuesIn(kBadLines), CaseName);

// Words without an option mark: one alone names what was opened with the
// program; several are passed over, as the program always passed over its
// command line; with /auto any is a script's mistake.
struct PlainCase {
  const char* name;
  const char* text;
  bool understood;
  const char* openedPath;
  const char* folder;
  const char* notUnderstood;
};

void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }

// openedPath is set only when the line is a single plain word, quoted or not, and "auto" without a
// mark is such a word. Two plain words, or one beside a real option, leave it empty while the line
// is still understood. With /auto any plain word is refused, even an empty quoted one, whose
// notUnderstood is then empty; without /auto an empty quoted word is accepted and names nothing. A
// refused option earlier on the line is reported ahead of the plain word.
const PlainCase kPlainWords[] = {
    {"FolderAlone", "C:\\Updates", true, "C:\\Updates", "", ""},
    {"QuotedFileAlone", "\"C:\\My Updates\\firmware.qv9\"", true, "C:\\My Updates\\firmware.qv9",
     "", ""},
    {"WordThatLooksLikeAnOption", "auto", true, "auto", "", ""},
    {"TwoDroppedFiles", "a.qv9 b.qv9", true, "", "", ""},
    {"BesideAnOption", "/folder:D:\\x C:\\Updates", true, "", "D:\\x", ""},
    {"EmptyQuotedWord", "\"\"", true, "", "", ""},
    {"WithAutoAfter", "C:\\Updates /auto", false, "", "", "C:\\Updates"},
    {"WithAutoBefore", "/auto C:\\Updates", false, "", "", "C:\\Updates"},
    {"AfterABadOption", "/bogus C:\\Updates /auto", false, "", "", "/bogus"},
    {"EmptyWithAuto", "/auto \"\"", false, "", "", ""},
};

class PlainWordTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainWordTest, NamesWhatWasOpenedOnlyAloneAndNeverWithAuto) {
  const PlainCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.text);
  EXPECT_EQ(line.understood, c.understood);
  EXPECT_EQ(line.openedPath, c.openedPath);
  EXPECT_EQ(line.folder, c.folder);
  EXPECT_EQ(line.notUnderstood, c.notUnderstood);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainWordTest, ::testing::ValuesIn(kPlainWords),
                         [](const ::testing::TestParamInfo<PlainCase>& info) {
                           return std::string(info.param.name);
                         });

// Switches the program does not know (a shortcut's or a launcher's own):
// without /auto the rest of the line is read as if they were not there.
struct IgnoredCase {
  const char* name;
  const char* text;
  const char* ignored;
  bool help;
  const char* folder;
  const char* openedPath;
};

void PrintTo(const IgnoredCase& c, std::ostream* out) { *out << c.name; }

// A bare mark and a longer name that starts with a known option are both unknown, not partial
// matches. An ignored switch does not count as a word beside the plain one, so BesideWhatWasOpened
// still names the opened path, unlike BesideAnOption in the plain-word table; and /? still sets
// help beside an ignored switch.
const IgnoredCase kIgnoredLines[] = {
    {"UnknownAlone", "/force", "/force", false, "", ""},
    {"MarkAlone", "/", "/", false, "", ""},
    {"LongerName", "/automatic", "/automatic", false, "", ""},
    {"Two", "-nosplash /Embedding", "-nosplash /Embedding", false, "", ""},
    {"BesideAnOption", "/folder:C:\\U /nosplash", "/nosplash", false, "C:\\U", ""},
    {"BesideWhatWasOpened", "/nosplash C:\\Updates", "/nosplash", false, "", "C:\\Updates"},
    {"BesideHelp", "/x /?", "/x", true, "", ""},
};

class IgnoredSwitchTest : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredSwitchTest, AreListedAndTheRestIsRead) {
  const IgnoredCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.text);
  EXPECT_TRUE(line.understood) << line.notUnderstood;
  std::string ignored;
  // Joins the ignored words with single spaces in the order they came, so they compare with the
  // table's one string.
  for (const std::string& word : line.ignored) ignored += (ignored.empty() ? "" : " ") + word;
  EXPECT_EQ(ignored, c.ignored);
  EXPECT_EQ(line.help, c.help);
  EXPECT_EQ(line.folder, c.folder);
  EXPECT_EQ(line.openedPath, c.openedPath);
  // None of these lines has /auto, which is what lets the unknown switches pass.
  EXPECT_FALSE(line.unattended);
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredSwitchTest, ::testing::ValuesIn(kIgnoredLines),
                         [](const ::testing::TestParamInfo<IgnoredCase>& info) {
                           return std::string(info.param.name);
                         });

// The bench's options, which hold only together with /auto.
struct BenchCase {
  const char* name;
  const char* text;
  bool understood;
  bool repeat;
  unsigned deviceCount;
  const char* reportFile;
  const char* notUnderstood;
};

void PrintTo(const BenchCase& c, std::ostream* out) { *out << c.name; }

// Bench options: /repeat is refused without /auto and /count without /repeat, each reported as a
// phrase rather than a word, while the value read stays set (repeat true, deviceCount 2). /count
// takes 1 through 1000000, the top equal to kMaxDeviceCount, and deviceCount stays 0 when absent
// or refused. /report is accepted on its own, and a value on /repeat leaves repeat false.
const BenchCase kBenchLines[] = {
    {"Repeat", "/auto /repeat", true, true, 0, "", ""},
    {"RepeatCountReport", "/auto -REPEAT /Count:3 \"/report:C:\\a b.jsonl\"", true, true, 3,
     "C:\\a b.jsonl", ""},
    {"ReportAlone", "/report:r.jsonl", true, false, 0, "r.jsonl", ""},
    {"CountAtItsLimit", "/auto /repeat /count:1000000", true, true, kMaxDeviceCount, "", ""},
    {"RepeatWithoutAuto", "/repeat", false, true, 0, "", "/repeat without /auto"},
    {"CountWithoutRepeat", "/auto /count:2", false, false, 2, "", "/count without /repeat"},
    {"CountZero", "/auto /repeat /count:0", false, true, 0, "", "/count:0"},
    {"CountOverItsLimit", "/auto /repeat /count:1000001", false, true, 0, "", "/count:1000001"},
    {"CountWord", "/auto /repeat /count:all", false, true, 0, "", "/count:all"},
    {"ValueOnRepeat", "/auto /repeat:2", false, false, 0, "", "/repeat:2"},
    {"ReportWithoutValue", "/report", false, false, 0, "", "/report"},
};

class BenchLineTest : public ::testing::TestWithParam<BenchCase> {};

TEST_P(BenchLineTest, ReadsTheBenchOptions) {
  const BenchCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.text);
  EXPECT_EQ(line.understood, c.understood);
  EXPECT_EQ(line.repeat, c.repeat);
  EXPECT_EQ(line.deviceCount, c.deviceCount);
  EXPECT_EQ(line.reportFile, c.reportFile);
  EXPECT_EQ(line.notUnderstood, c.notUnderstood);
}

INSTANTIATE_TEST_SUITE_P(Bench, BenchLineTest, ::testing::ValuesIn(kBenchLines),
                         [](const ::testing::TestParamInfo<BenchCase>& info) {
                           return std::string(info.param.name);
                         });

// A null line is read as an empty one: understood, and not unattended.
TEST(CommandLine, NoLineIsAnEmptyOne) {
  const CommandLine line = ParseCommandLine(nullptr);
  EXPECT_TRUE(line.understood);
  EXPECT_FALSE(line.unattended);
}

TEST(CommandLine, TimeoutIsTheRunsLimitInSecondsWithADefault) {
  // timeoutSeconds shares kMaxWaitSeconds as its limit but has its own default; a missing,
  // fractional or over-limit value is refused and leaves the default, and a second /timeout is
  // refused while the first value, 5, stays.
  struct TimeoutCase {
    const char* text;
    bool understood;
    unsigned timeoutSeconds;
  };
  const TimeoutCase cases[] = {
      {"/auto", true, kDefaultTimeoutSeconds},
      {"/auto /timeout:5", true, 5},
      {"/auto -TIMEOUT:0", true, 0},
      {"/auto /timeout:604800", true, kMaxWaitSeconds},
      {"/auto /timeout", false, kDefaultTimeoutSeconds},
      {"/auto /timeout:1.5", false, kDefaultTimeoutSeconds},
      {"/auto /timeout:604801", false, kDefaultTimeoutSeconds},
      {"/auto /timeout:5 /timeout:6", false, 5},
  };
  // The default is pinned at 600 seconds, the value the refused cases fall back to.
  EXPECT_EQ(kDefaultTimeoutSeconds, 600u);
  for (const TimeoutCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.text);
    EXPECT_EQ(line.understood, c.understood) << c.text;
    EXPECT_EQ(line.timeoutSeconds, c.timeoutSeconds) << c.text;
  }
}

// The option table is the one source of the usage and of the documents'
// lists: each option has its line, and each document lists every option
// by its form, and no other.

// Where the build copies the documents beside the test programs.
constexpr char kDocsFolder[] = "docs-under-test\\";

// Splits text on '\n' and drops one trailing '\r' per line, so Windows line ends give the same
// lines; empty lines are kept, and a last line without a line end is still returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Collects the table's forms into a set, so the document checks compare membership regardless of
// order.
std::set<std::string> TableForms() {
  std::set<std::string> forms;
  for (size_t index = 0; index < CommandLineOptionCount(); ++index) {
    forms.insert(CommandLineOptionAt(index).form);
  }
  return forms;
}

// Each form must occur exactly once among the names left of " - " on the usage's lines. Names are
// whole blank-separated words, so a form does not match inside a longer one, a line without " - "
// is skipped, and a form listed on two lines counts 2 and fails.
TEST(CommandLineUsage, HasOneLinePerOptionWithItsHelp) {
  const std::vector<std::string> lines = Lines(CommandLineUsage());
  for (size_t index = 0; index < CommandLineOptionCount(); ++index) {
    const std::string form = CommandLineOptionAt(index).form;
    size_t found = 0;
    for (const std::string& line : lines) {
      const size_t help = line.find(" - ");
      if (help == std::string::npos) continue;
      // "/? or /help - ...": each name of the line.
      std::istringstream names(line.substr(0, help));
      for (std::string name; names >> name;) found += name == form ? 1 : 0;
    }
    EXPECT_EQ(found, 1u) << form << " in:\n" << CommandLineUsage();
  }
}

// "| `/folder:DIR` | ..." and "| `/?`, `/help` | ...": the forms of the
// first cell.
std::set<std::string> MarkdownForms(const std::string& text) {
  std::set<std::string> forms;
  for (const std::string& line : Lines(text)) {
    // Only table rows whose first cell begins with a backticked option pass; the header and
    // separator rows start otherwise.
    if (line.rfind("| `/", 0) != 0) continue;
    // The cell is the text between the first two '|'. For "| `/?`, `/help` | ..." it is " `/?`,
    // `/help` "; the first "`/" gives "/?" up to its closing backtick, and the next search starts
    // past that backtick and gives "/help".
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (size_t open = cell.find("`/"); open != std::string::npos;
         open = cell.find("`/", cell.find('`', open + 1) + 1)) {
      forms.insert(cell.substr(open + 1, cell.find('`', open + 1) - open - 1));
    }
  }
  return forms;
}

// "  /folder:DIR     Take ..." and "  /? or /help     A box ...".
std::set<std::string> GuideForms(const std::string& text) {
  std::set<std::string> forms;
  for (const std::string& line : Lines(text)) {
    // Only lines indented two spaces and opening with a slash count. Words starting with '/' are
    // forms and "or" is passed over; the first other word begins the description and ends the
    // line's forms, so "  /? or /help     A box" yields /? and /help.
    if (line.rfind("  /", 0) != 0) continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word[0] == '/') {
        forms.insert(word);
      } else if (word != "or") {
        break;
      }
    }
  }
  return forms;
}

TEST(CommandLineUsage, TheDocumentsListEveryOptionOfTheTable) {
  const std::string markdown = ReadText(BinPath(std::string(kDocsFolder) + "command-line.md"));
  // An empty read stops the test, so a document that was not copied is reported as such rather
  // than as every option missing.
  ASSERT_FALSE(markdown.empty()) << "command-line.md was not copied beside the tests";
  // Set equality catches both an option a document lacks and a form a document lists that the
  // table does not have.
  EXPECT_EQ(MarkdownForms(markdown), TableForms()) << "command-line.md";
  const std::string guide = ReadText(BinPath(std::string(kDocsFolder) + "UserGuide.txt"));
  ASSERT_FALSE(guide.empty()) << "UserGuide.txt was not copied beside the tests";
  EXPECT_EQ(GuideForms(guide), TableForms()) << "UserGuide.txt";
}

// The gates' options: a list required or named, and updates on battery.
TEST(CommandLine, ChecksumsAndBatteryOptions) {
  struct GateCase {
    const char* text;
    bool understood;
    bool required;
    const char* list;
    bool allowBattery;
  };
  // A value of required, compared case aside, sets checksumsRequired; any other non-empty value is
  // the list's path, so .\required is a path. Neither option needs /auto. A second /checksums is
  // refused and keeps what the first set, and /allow-battery, a flag, refuses a value.
  const GateCase cases[] = {
      {"", true, false, "", false},
      {"/auto /checksums:required", true, true, "", false},
      {"-CHECKSUMS:Required", true, true, "", false},
      // Anything else is the list's path, relative ones included.
      {"/checksums:\"D:\\Release 7\\SHA256SUMS\"", true, false, "D:\\Release 7\\SHA256SUMS", false},
      {"/checksums:.\\required", true, false, ".\\required", false},
      {"/auto /allow-battery", true, false, "", true},
      {"/ALLOW-BATTERY /checksums:sums.txt", true, false, "sums.txt", true},
      {"/checksums", false, false, "", false},
      {"/checksums:", false, false, "", false},
      {"/checksums:required /checksums:sums.txt", false, true, "", false},
      {"/allow-battery:yes", false, false, "", false},
  };
  for (const GateCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.text);
    EXPECT_EQ(line.understood, c.understood) << c.text;
    EXPECT_EQ(line.checksumsRequired, c.required) << c.text;
    EXPECT_EQ(line.checksumList, c.list) << c.text;
    EXPECT_EQ(line.allowBattery, c.allowBattery) << c.text;
  }
}

}  // namespace
