// The command line: what each good line asks for, and that every bad one is
// caught, with the first word that was not understood.
#include "unattended/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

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

const LineCase kBadLines[] = {
    {"MarkAlone", "/", false, false, false, "", kDefault, "", "/"},
    {"UnknownOption", "/force", false, false, false, "", kDefault, "", "/force"},
    {"LongerName", "/automatic", false, false, false, "", kDefault, "", "/automatic"},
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
  EXPECT_EQ(line.understood, c.understood);
  EXPECT_EQ(line.unattended, c.unattended);
  EXPECT_EQ(line.help, c.help);
  EXPECT_EQ(line.folder, c.folder);
  EXPECT_EQ(line.waitSeconds, c.waitSeconds);
  EXPECT_EQ(line.logFile, c.logFile);
  EXPECT_EQ(line.notUnderstood, c.notUnderstood);
}

auto CaseName = [](const ::testing::TestParamInfo<LineCase>& info) {
  return std::string(info.param.name);
};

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

TEST(CommandLine, NoLineIsAnEmptyOne) {
  const CommandLine line = ParseCommandLine(nullptr);
  EXPECT_TRUE(line.understood);
  EXPECT_FALSE(line.unattended);
}

TEST(CommandLine, TimeoutIsTheRunsLimitInSecondsWithADefault) {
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
  EXPECT_EQ(kDefaultTimeoutSeconds, 600u);
  for (const TimeoutCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.text);
    EXPECT_EQ(line.understood, c.understood) << c.text;
    EXPECT_EQ(line.timeoutSeconds, c.timeoutSeconds) << c.text;
  }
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
