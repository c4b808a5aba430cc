// Bad surroundings: a text table that is absent, too long, garbage or huge; a
// current folder of 240 characters and more; the driver installer missing.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "harness/session/LangTexts.h"
#include "harness/support/TestFiles.h"
#include "tests/faults/CampaignCase.h"
#include "tests/faults/LongFolder.h"

namespace {
using uidriver::BoxIcon;

constexpr DWORD kSurroundingsBoundMs = 20000;
constexpr DWORD kQuietMs = 3000;
// Value length after stretching; every value of the sample is cut or padded to this.
constexpr size_t kLongValue = 300;
// Size of the random block placed before the sample's text.
constexpr size_t kGarbageBytes = 64 * 1024;
// The filler grows until the table reaches at least this many bytes.
constexpr size_t kHugeTableBytes = 6 * 1024 * 1024;
// A fixed seed, so the garbage is the same bytes on every run.
constexpr unsigned kGarbageSeed = 7;

// The sample table beside the test binaries, read as raw bytes; the three damaged tables are built
// from it.
std::string SampleTable() {
  const Bytes sample = ReadBytes(BinPath(kLangFileName));
  return std::string(sample.begin(), sample.end());
}

// Every value of the sample table stretched to 300 characters.
std::string LongValues() {
  std::istringstream lines(SampleTable());
  std::string table;
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    // Only lines with '=' that do not start with ';' are stretched; others pass unchanged, and an
    // empty line has no '=' so line[0] is never read on it.
    if (equals != std::string::npos && line[0] != ';') {
      // Words, so that a message box can wrap the text and stay on the screen.
      while (line.size() < equals + 1 + kLongValue) line += " long text";
      // Trims the last " long text" so the value is exactly 300 characters, e.g. "a=x" ends as 302
      // characters in all.
      line.resize(equals + 1 + kLongValue);
    }
    table += line + "\n";
  }
  return table;
}

// Seeded bytes of every value, the sample after them.
std::string Garbage() {
  std::mt19937 random(kGarbageSeed);
  std::string table(kGarbageBytes, '\0');
  // Each byte is the low 8 bits of the next engine output.
  for (char& c : table) c = static_cast<char>(random() & 0xFF);
  table[0] = 'x';  // no byte-order mark: the garbage is read as bytes
  table[1] = 'x';
  // The sample follows a newline, so its real entries still come after the garbage.
  return table + "\n" + SampleTable();
}

// Several MiB of entries before the sample's.
std::string Huge() {
  std::string table = "[filler]\n";
  char line[96];
  // Each line is 70 bytes: "f", a 7-digit zero-padded index, "=", the 60-character text and a
  // newline, so the names stay distinct and fit in the 96-byte buffer.
  for (unsigned index = 0; table.size() < kHugeTableBytes; ++index) {
    std::snprintf(line, sizeof line, "f%07u=%s\n", index,
                  "filler text that the program never asks for, line after line");
    table += line;
  }
  return table + SampleTable();
}

struct TableCase {
  const char* name;
  // The text table's contents; nullptr: no lang.ini.
  std::function<std::string()> table;
  const char* outcome;
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class FaultLangIni : public ::testing::TestWithParam<TableCase> {};

TEST_P(FaultLangIni, TheRunWorksWithWhateverTextsTheTableGives) {
  const TableCase& c = GetParam();
  CampaignCase run;
  const std::string langPath = run.session.folder.InProgramFolder(kLangFileName);
  // An empty std::function means the Absent case: the table file is deleted instead of written.
  if (c.table) {
    ASSERT_TRUE(WriteText(langPath, c.table()));
  } else {
    ASSERT_TRUE(::DeleteFileA(langPath.c_str()));
  }
  run.AddStageFile(0, MakeImage(2 * wire::kChunkBytes + 17, 81));
  // The second image's first byte is overwritten, so the run is expected to stop there with the
  // kNotUpdateFile box after image 1.
  Bytes unmarked = MakeImage(wire::kChunkBytes, 82);
  unmarked[0] = 'X';
  run.AddStageFile(1, unmarked, false);
  ASSERT_TRUE(run.Start());
  // The expected caption is read from the same file the program reads, so each table case brings
  // its own title.
  EXPECT_EQ(run.session.dialog.Caption(),
            LangIniText(langPath, lang::kSectionTitle, lang::kWindowTitle));

  run.ClickUpdate();
  run.SetOutcome(c.outcome);
  const std::string notMarked = run.LangText(lang::kNotUpdateFile);
  ASSERT_TRUE(
      run.Watch([&] { return run.SawBox(notMarked) && !run.BoxOpen(); }, kSurroundingsBoundMs));
  run.ExpectBoxes({{notMarked, BoxIcon::kExclamation}});
  run.ExpectRunning();
  run.ExpectReceivedExactly(run.layout.Size());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FaultLangIni,
    ::testing::Values(
        TableCase{"Absent", nullptr,
                  "the built-in English texts; image 1 whole, then a \"1022\" box in English"},
        TableCase{"Values300", LongValues,
                  "texts cut to 259 bytes; image 1 whole, then \"1022\" cut"},
        TableCase{"BinaryGarbage", Garbage, "texts as the table reads; image 1 whole, \"1022\""},
        TableCase{"SixMiB", Huge, "the sample's texts; image 1 whole, \"1022\""}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

class FaultLongFolder : public ::testing::TestWithParam<size_t> {};

TEST_P(FaultLongFolder, SendsEveryFileOfTheCurrentFolder) {
  CampaignCase run;
  LongFolder folder(run.session.folder.CurrentFolderPath(), GetParam());
  // LongFolder leaves path() empty on failure, so this also stops the test when the folders could
  // not be made.
  ASSERT_EQ(folder.path().size(), GetParam());
  for (int stage = 0; stage < kStageCount; ++stage) {
    const Bytes image = MakeImage(wire::kChunkBytes + 10 * stage, 90 + stage);
    ASSERT_TRUE(folder.Write(kUpdateStages[stage].fileName, image));
    // The files sit in the long folder, not the stage folder, so only the layout learns of them.
    run.layout.AddImage(stage, image);
  }
  // The long path is handed to the program as the folder to update from.
  ASSERT_TRUE(run.Start({true, true, folder.path()}));
  run.ClickUpdate();
  run.SetOutcome("all four whole, \"1030\"; no box");
  ASSERT_TRUE(run.Watch([&] { return run.RunOver(run.layout.Size()); }, kSurroundingsBoundMs));
  run.WatchQuietFor(kQuietMs / 2);
  run.ExpectBoxes({});
  run.ExpectRunning();
  run.ExpectReceivedExactly(run.layout.Size());
}

// Every length stays below the 260-character limit of the ANSI functions.
INSTANTIATE_TEST_SUITE_P(Lengths, FaultLongFolder, ::testing::Values(240, 246, 252, 258),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::to_string(info.param) + "Characters";
                         });

TEST(FaultSurroundings, AMissingInstallerShowsNothing) {
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  // The device starts absent, so the status begins as not attached.
  config.present = false;
  CampaignCase run(config);
  // The installer is removed before start.
  ASSERT_TRUE(::DeleteFileA(run.session.folder.InProgramFolder(uidriver::kInstallerName).c_str()));
  ASSERT_TRUE(run.Start({true, false, ""}));
  run.SetOutcome("status \"1025\", nothing shown; the device attached later: \"1024\"");
  run.WatchQuietFor(kQuietMs);
  EXPECT_EQ(run.session.Text(IDC_DEVICE_STATUS), run.LangText(lang::kDeviceNotAttached));
  // Attaching later must still move the status to attached within the bound.
  run.session.device.Attach();
  ASSERT_TRUE(run.Watch(
      [&] { return run.session.Text(IDC_DEVICE_STATUS) == run.LangText(lang::kDeviceAttached); },
      kQuietMs + kSurroundingsBoundMs));
  run.ExpectBoxes({});
  run.ExpectRunning();
}

}  // namespace
