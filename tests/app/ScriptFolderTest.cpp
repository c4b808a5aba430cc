// Folders in any script, end to end: the real program against its own
// emulated device, its update files, /folder, /log, lang.ini and the driver
// installer in folders whose names the PC's code page cannot spell (Japanese
// on a Western PC) or would spell as the name of another folder beside them
// ("Āpdates" as "Apdates"), which holds other files and must never be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resource.h"
#include "files/Utf8Path.h"
#include "harness/session/LangTexts.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "harness/uidriver/Poll.h"
#include "text/LangKeys.h"
#include "update/UpdateStages.h"

namespace {

// "更新ファイル" ("update files").
constexpr char kJapanese[] =
    "\xE6\x9B\xB4\xE6\x96\xB0\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB";
// "Āpdates": U+0100 has no place in a Western code page, whose best fit is 'A'.
constexpr char kBestFit[] = "\xC4\x80pdates";
constexpr char kBestFitSpelling[] = "Apdates";
constexpr char kLogName[] = "run.log";
constexpr char kInstallerLog[] = "Prossel.log";
constexpr DWORD kExitBoundMs = 60000;
constexpr unsigned kDecoySeeds = 100;

// The premise of every case: the code page cannot spell `name` as it is,
// and turns kBestFit into kBestFitSpelling.
bool CodePageMisspells(const char* name) {
  std::wstring wide;
  if (!WideFromUtf8(name, wide)) return false;
  char spelt[MAX_PATH] = "";
  BOOL usedDefault = FALSE;
  const int size =
      ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, spelt, MAX_PATH, nullptr, &usedDefault);
  if (size <= 0) return false;
  return std::string(name) == kBestFit ? std::string(spelt) == kBestFitSpelling
                                       : usedDefault != FALSE;
}

// One image per stage; the decoy's, from other seeds, are other bytes.
std::vector<Bytes> Images(unsigned firstSeed) {
  std::vector<Bytes> images;
  for (int stage = kFirstStage; stage <= kLastStage; ++stage) {
    images.push_back(MakeImage(wire::kChunkBytes + 1 + stage, firstSeed + stage));
  }
  return images;
}

bool WriteImages(const std::string& folder, const std::vector<Bytes>& images) {
  if (!MakeFolder(folder)) return false;
  for (int stage = kFirstStage; stage <= kLastStage; ++stage) {
    if (!WriteBytes(folder + "\\" + kUpdateStages[stage].fileName, images[stage])) return false;
  }
  return true;
}

struct FilesCase {
  const char* name;
  const char* folder;       // holds the update files, in the session's current folder
  bool byFolderOption;      // false: the program's current folder is `folder`
  const char* decoyFolder;  // beside it, with other images; nullptr: none
};

void PrintTo(const FilesCase& c, std::ostream* out) { *out << c.name; }

const FilesCase kFilesCases[] = {
    {"JapaneseCurrentFolder", kJapanese, false, nullptr},
    {"BestFitCurrentFolder", kBestFit, false, kBestFitSpelling},
    {"JapaneseFolderOption", kJapanese, true, nullptr},
    {"BestFitFolderOption", kBestFit, true, kBestFitSpelling},
};

class FilesInAnyScript : public ::testing::TestWithParam<FilesCase> {};

// /auto, so that the exit code and the /log file, written into the same
// folder, tell how the run ended.
TEST_P(FilesInAnyScript, ReachTheDeviceByteForByteAndNothingElseDoes) {
  const FilesCase& c = GetParam();
  if (!CodePageMisspells(c.folder)) GTEST_SKIP() << "this PC's code page spells the name";
  UpdateSession session;
  const std::string folder = session.folder.InCurrentFolder(c.folder);
  const std::vector<Bytes> images = Images(1);
  ASSERT_TRUE(WriteImages(folder, images));
  if (c.decoyFolder) {
    ASSERT_TRUE(WriteImages(session.folder.InCurrentFolder(c.decoyFolder), Images(kDecoySeeds)));
  }
  ASSERT_TRUE(session.device.Start());

  std::string arguments = "/auto \"/log:" + folder + "\\" + kLogName + "\"";
  uidriver::LaunchOptions launch = session.folder.Launch();
  if (c.byFolderOption) {
    // Relative: made absolute against the current folder.
    arguments += std::string(" \"/folder:") + c.folder + "\"";
  } else {
    launch.currentFolder = folder;
  }
  launch.arguments = arguments;
  ASSERT_TRUE(session.app.Start(launch));
  ASSERT_TRUE(uidriver::WaitUntil([&] { return !session.app.IsRunning(); }, kExitBoundMs));
  EXPECT_EQ(session.app.WaitForExit(0), 0u);

  Bytes expected = wire::Request();
  for (const Bytes& image : images) expected = Concat({expected, wire::OnTheWire(image)});
  EXPECT_EQ(session.device.Bytes(), expected);
  const std::string log = ReadText(folder + "\\" + kLogName);
  EXPECT_NE(log.find("exit code 0"), std::string::npos) << log;
  // Where the files came from, spelt as it is.
  EXPECT_NE(log.find("files from \"" + folder + "\""), std::string::npos) << log;
  if (c.decoyFolder) {
    EXPECT_FALSE(FileExists(session.folder.InCurrentFolder(c.decoyFolder) + "\\" + kLogName));
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, FilesInAnyScript, ::testing::ValuesIn(kFilesCases),
                         [](const ::testing::TestParamInfo<FilesCase>& info) {
                           return std::string(info.param.name);
                         });

struct ProgramCase {
  const char* name;
  const char* folder;       // holds the program, lang.ini and the installer
  const char* decoyFolder;  // beside it, with a lang.ini and an installer of its own
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

const ProgramCase kProgramCases[] = {
    {"Japanese", kJapanese, nullptr},
    {"BestFit", kBestFit, kBestFitSpelling},
};

constexpr char kOwnTitle[] = "Title beside the program";
constexpr char kOwnAttached[] = "Attached, said the own table";

std::string TextsIni(const char* title, const char* attached) {
  return LangIniSection(lang::kSectionTitle, LangIniLine(lang::kWindowTitle, title)) +
         LangIniSection(lang::kSectionMessage, LangIniLine(lang::kDeviceAttached, attached));
}

DeviceEmulatorConfig Absent() {
  DeviceEmulatorConfig config;
  config.present = false;
  return config;
}

class ProgramInAnyScript : public ::testing::TestWithParam<ProgramCase> {};

// Without a device at the start, so that the installer is started; the
// device then comes and one file goes out, so that the log has a run.
TEST_P(ProgramInAnyScript, FindsItsTextsInstallerAndLog) {
  const ProgramCase& c = GetParam();
  if (!CodePageMisspells(c.folder)) GTEST_SKIP() << "this PC's code page spells the name";
  UpdateSession session(Absent(), c.folder);
  const std::string programFolder = session.folder.ProgramFolder();
  ASSERT_TRUE(session.folder.Ready());
  ASSERT_TRUE(session.folder.WriteLangIni(TextsIni(kOwnTitle, kOwnAttached)));
  std::string decoy;
  if (c.decoyFolder) {
    decoy = programFolder.substr(0, programFolder.find_last_of('\\') + 1) + c.decoyFolder;
    ASSERT_TRUE(MakeFolder(decoy));
    ASSERT_TRUE(WriteText(decoy + "\\" + kLangFileName, TextsIni("Decoy title", "Decoy")));
    ASSERT_TRUE(CopyInto(BinPath(uidriver::kInstallerName), decoy, uidriver::kInstallerName));
  }
  const Bytes image = MakeImage(wire::kChunkBytes + 7, 1);
  session.AddStageFile(kFirstStage, image);

  ASSERT_TRUE(session.device.Start());
  const std::string logPath = programFolder + "\\" + kLogName;
  ASSERT_TRUE(session.app.Start(session.folder.Launch("\"/log:" + logPath + "\"")));
  session.dialog = session.app.WaitForMainDialog();
  ASSERT_TRUE(session.dialog);
  EXPECT_EQ(session.dialog.Caption(), std::string(kOwnTitle));
  const std::string installerLog = programFolder + "\\" + kInstallerLog;
  ASSERT_TRUE(
      uidriver::WaitUntil([&] { return FileExists(installerLog); }, uidriver::kDefaultTimeoutMs));
  // The installer starts in its own folder, spelt as it is, never in the
  // folder of the update files.
  EXPECT_NE(ReadText(installerLog).find(programFolder), std::string::npos);

  session.device.Attach();
  ASSERT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, kOwnAttached));
  ASSERT_TRUE(session.RunUpdateUntil(wire::Request().size() + wire::OnTheWire(image).size()));
  EXPECT_EQ(session.device.Bytes(), Concat({wire::Request(), wire::OnTheWire(image)}));
  EXPECT_TRUE(
      uidriver::WaitUntil([&] { return ReadText(logPath).find("run ended") != std::string::npos; },
                          uidriver::kDefaultTimeoutMs));
  if (!decoy.empty()) {
    EXPECT_FALSE(FileExists(decoy + "\\" + kInstallerLog));
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, ProgramInAnyScript, ::testing::ValuesIn(kProgramCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
