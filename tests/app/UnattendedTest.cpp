// /auto end to end, one case per row of the end table (update/RunEnd.h): the
// real program against its own emulated device is made to end that way, and
// then it exits with the row's code (spelled here too, as scripts read it),
// its log names the row's words and the code's meaning, and the row's text
// is in the log (a box's text, written instead of shown, or the stage
// line's). Every case checks that no message box appeared (one would hold an
// unattended program for good) and that the driver installer was not
// started; the good ones check every byte the device received. The rows
// that no emulated device can bring about are listed with the test that
// shows them.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/resource.h"
#include "harness/session/StageImages.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "update/ReleaseCheck.h"
#include "update/RunEnd.h"
#include "update/Sha256.h"
#include "update/UpdateStages.h"

namespace {

constexpr char kMovedFolder[] = "update files moved";
constexpr char kLogName[] = "bench run.log";
constexpr char kCommonArguments[] = "/auto /folder:\"update files\" \"/log:bench run.log\"";
constexpr char kInstallerLog[] = "Prossel.log";
constexpr DWORD kExitBoundMs = 60000;

// Into the image of the first stage.
constexpr unsigned long long kIntoFirstImage = 1 + wire::kStartCommandBytes + 5000;
static_assert(kIntoFirstImage < 1 + wire::kStartCommandBytes + kFirstStagePayload,
              "inside the first image");
// The identification opens "PIPE00" first, the first stage second.
constexpr unsigned kFirstStageOpen = 2;
// Longer than any case runs: the device never takes the start command.
constexpr DWORD kNeverMs = 600000;
// The device holds inside the first image while the test acts.
constexpr DWORD kHoldMs = 3000;
// A device that holds inside the first image while the test acts.
void HoldInTheFirstImage(DeviceEmulatorConfig& config) {
  config.holdAfterBytes = kIntoFirstImage;
  config.holdMs = kHoldMs;
}
// The wait a device attaching later fits in, in seconds: read as
// milliseconds it would be over long before.
constexpr DWORD kAttachAfterMs = 3000;
constexpr unsigned kTimeLimitSeconds = 5;
constexpr ULONGLONG kLimitSlackMs = 8000;

// kNoFolder: the folder /folder names does not exist; kNone: it is empty.
enum class Files {
  kNoFolder,
  kNone,
  kEveryStage,
  kFirstNotMarked,
  kFirstTooShort,
  kEveryFlagZero,
  kMixed,
  // Every stage's file beside a checksum list (SHA256SUMS) of the release as
  // published, and the ways a folder differs from its list.
  kChecksumsMatch,
  kChecksumTampered,
  kChecksumTruncated,
  kChecksumMissing,
  kChecksumExtra,
  kChecksumListBad,
};

struct Context {
  UpdateSession& session;
  std::string filesFolder;
};

struct UnattendedCase {
  const char* name;
  RunEnd end;
  int exitCode;  // as scripts read it
  Files files;
  void (*device)(DeviceEmulatorConfig& config);  // nullptr: a good device
  bool withLibrary;
  const char* moreArguments;
  // Run once the program has started; nullptr: nothing.
  void (*during)(Context& context);
  // The stage rows the log names, in stage order; empty: not looked at.
  std::vector<RunEnd> stages;
  // What the row's text names on the line after it: a file's name, or
  // "@list" for the checksum list's path (with ":N" for its line).
  const char* subject = nullptr;
};

void PrintTo(const UnattendedCase& c, std::ostream* out) { *out << c.name; }

// The same size and header, its last payload byte changed.
Bytes Tampered(Bytes image) {
  image.back() ^= 0xFF;
  return image;
}

// The files of the folder, and what the device must get of them.
std::vector<Bytes> FolderImages(Files files) {
  std::vector<Bytes> images = EveryStageImage();
  switch (files) {
    case Files::kNoFolder:
    case Files::kNone:
      return {};
    case Files::kEveryStage:
      return images;
    case Files::kFirstNotMarked:
      images[0] = Marked(images[0], 'X');
      return images;
    case Files::kFirstTooShort:
      images[0] = Truncated(images[0], 1027);
      return images;
    case Files::kEveryFlagZero:
      for (size_t stage = 0; stage < images.size(); ++stage) {
        images[stage] = MakeImage(100, static_cast<unsigned>(stage), 0);
      }
      return images;
    case Files::kMixed:
      // Marked not to be sent, absent, then two that go.
      images[0] = MakeImage(100, 9, 0);
      images[1].clear();
      return images;
    case Files::kChecksumsMatch:
    case Files::kChecksumExtra:
    case Files::kChecksumListBad:
      return images;
    case Files::kChecksumTampered:
      images[1] = Tampered(images[1]);
      return images;
    case Files::kChecksumTruncated:
      images[3] = Truncated(images[3], images[3].size() - 1);
      return images;
    case Files::kChecksumMissing:
      images[2].clear();
      return images;
  }
  return images;
}

// The folder's checksum list, of the release as published; none for the
// folders that have no list.
std::optional<std::string> ChecksumList(Files files) {
  const std::vector<Bytes> release = EveryStageImage();
  std::string list;
  std::string lastLine;
  for (size_t stage = 0; stage < release.size(); ++stage) {
    std::string hex;
    Sha256().OfBytes(release[stage].data(), release[stage].size(), hex);
    lastLine = hex + " *" + kUpdateStages[stage].fileName + "\r\n";
    list += lastLine;
  }
  switch (files) {
    case Files::kChecksumsMatch:
    case Files::kChecksumTampered:
    case Files::kChecksumTruncated:
    case Files::kChecksumMissing:
      return list;
    case Files::kChecksumExtra:
      return list.substr(0, list.size() - lastLine.size());
    case Files::kChecksumListBad:
      return list + "not a checksum line\r\n";
    default:
      return std::nullopt;
  }
}

void CloseTheDialog(Context& context) {
  const uidriver::DialogWindow dialog = context.session.app.WaitForMainDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(dialog.Click(IDCANCEL));
}

const UnattendedCase kCases[] = {
    {"EveryFileSent",
     RunEnd::kComplete,
     0,
     Files::kEveryStage,
     nullptr,
     true,
     "",
     nullptr,
     {RunEnd::kStageSent, RunEnd::kStageSent, RunEnd::kStageSent, RunEnd::kStageSent}},
    {"SomeMarkedNotToSendSomeAbsent",
     RunEnd::kComplete,
     0,
     Files::kMixed,
     nullptr,
     true,
     "",
     nullptr,
     {RunEnd::kStageSkippedSendFlag, RunEnd::kStageSkippedAbsent, RunEnd::kStageSent,
      RunEnd::kStageSent}},
    // /wait is seconds: the device attaches seconds into it.
    {"DeviceAttachesDuringTheWait",
     RunEnd::kComplete,
     0,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.attachAfterMs = kAttachAfterMs; },
     true,
     "/wait:20",
     nullptr,
     {}},
    {"NoUpdateFile", RunEnd::kNoUpdateFile, 1, Files::kNone, nullptr, true, "", nullptr, {}},
    // Counted as a folder without files, not as one whose files are all
    // there: a run would wait for the device and fail at the first file.
    {"FolderMissing", RunEnd::kNoUpdateFile, 1, Files::kNoFolder, nullptr, true, "", nullptr, {}},
    {"EveryFileMarkedNotToSend",
     RunEnd::kNothingMarkedToSend,
     1,
     Files::kEveryFlagZero,
     nullptr,
     true,
     "",
     nullptr,
     {RunEnd::kStageSkippedSendFlag, RunEnd::kStageSkippedSendFlag, RunEnd::kStageSkippedSendFlag,
      RunEnd::kStageSkippedSendFlag}},
    {"NoDeviceWithinTheWait",
     RunEnd::kNoDeviceWithinWait,
     2,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.present = false; },
     true,
     "/wait:1",
     nullptr,
     {}},
    {"ClosedWhileWaiting",
     RunEnd::kClosedWhileWaiting,
     2,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.present = false; },
     true,
     "/wait:60",
     CloseTheDialog,
     {}},
    {"LibraryMissing",
     RunEnd::kLibraryMissing,
     3,
     Files::kEveryStage,
     nullptr,
     false,
     "",
     nullptr,
     {}},
    {"NotIdentified",
     RunEnd::kNotIdentified,
     4,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.reply = Bytes(10, 'X'); },
     true,
     "",
     nullptr,
     {}},
    {"NotAnUpdateFile",
     RunEnd::kNotUpdateFile,
     5,
     Files::kFirstNotMarked,
     nullptr,
     true,
     "",
     nullptr,
     {}},
    {"TooShort", RunEnd::kFileUnreadable, 5, Files::kFirstTooShort, nullptr, true, "", nullptr, {}},
    // The folder goes away while the first of four files is sent.
    {"FolderRenamedDuringTheFirstFile",
     RunEnd::kPlannedFileGone,
     5,
     Files::kEveryStage,
     HoldInTheFirstImage,
     true,
     "",
     [](Context& context) {
       ASSERT_TRUE(context.session.device.WaitForTotalBytes(kIntoFirstImage, kExitBoundMs));
       ASSERT_TRUE(::MoveFileA(context.filesFolder.c_str(),
                               context.session.folder.InCurrentFolder(kMovedFolder).c_str()));
     },
     {RunEnd::kStageSent, RunEnd::kPlannedFileGone}},
    {"PipeNotOpened",
     RunEnd::kPipeNotOpened,
     6,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.refusePipe00Open = kFirstStageOpen; },
     true,
     "",
     nullptr,
     {}},
    {"PipeBroken",
     RunEnd::kTransferFailed,
     6,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.breakPipe00Open = kFirstStageOpen; },
     true,
     "",
     nullptr,
     {}},
    {"ClosedDuringTheRun",
     RunEnd::kClosed,
     6,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.startDelayMs = kNeverMs; },
     true,
     "",
     [](Context& context) {
       ASSERT_TRUE(context.session.device.WaitForTotalBytes(1, kExitBoundMs));
       CloseTheDialog(context);
     },
     {}},
    {"DeviceLostMidImage",
     RunEnd::kDeviceLost,
     7,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.unplugAfterBytes = kIntoFirstImage; },
     true,
     "",
     nullptr,
     {}},
    {"CommandLineNotUnderstood",
     RunEnd::kCommandLine,
     9,
     Files::kEveryStage,
     nullptr,
     true,
     "/wait:soon",
     nullptr,
     {}},
    // A device that never takes the start command: the run's limit ends it.
    {"TimeLimit",
     RunEnd::kTimeLimit,
     10,
     Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.startDelayMs = kNeverMs; },
     true,
     "/timeout:5",
     nullptr,
     {}},
    {"ChecksumsMatch",
     RunEnd::kComplete,
     0,
     Files::kChecksumsMatch,
     nullptr,
     true,
     "",
     nullptr,
     {RunEnd::kStageSent, RunEnd::kStageSent, RunEnd::kStageSent, RunEnd::kStageSent}},
    {"ChecksumTampered",
     RunEnd::kChecksumDiffers,
     12,
     Files::kChecksumTampered,
     nullptr,
     true,
     "",
     nullptr,
     {},
     "KALDER_IMG.qv9"},
    {"ChecksumTruncated",
     RunEnd::kChecksumDiffers,
     12,
     Files::kChecksumTruncated,
     nullptr,
     true,
     "",
     nullptr,
     {},
     "fdata.qvx"},
    {"ChecksumListedFileMissing",
     RunEnd::kListedFileAbsent,
     12,
     Files::kChecksumMissing,
     nullptr,
     true,
     "",
     nullptr,
     {},
     "KALDER_PCM.qv9"},
    {"ChecksumExtraFile",
     RunEnd::kNotInChecksumList,
     12,
     Files::kChecksumExtra,
     nullptr,
     true,
     "",
     nullptr,
     {},
     "fdata.qvx"},
    // Rewritten (same size and header) while the first image is held by
    // the device: the first image went out, the second's start command never.
    {"ChecksumChangedAfterItsCheck",
     RunEnd::kChangedSinceCheck,
     12,
     Files::kChecksumsMatch,
     HoldInTheFirstImage,
     true,
     "",
     [](Context& context) {
       ASSERT_TRUE(context.session.device.WaitForTotalBytes(kIntoFirstImage, kExitBoundMs));
       ASSERT_TRUE(WriteBytes(context.filesFolder + "\\" + kUpdateStages[1].fileName,
                              Tampered(EveryStageImage()[1])));
     },
     {RunEnd::kStageSent, RunEnd::kChangedSinceCheck},
     "KALDER_IMG.qv9"},
    {"ChecksumListBad",
     RunEnd::kChecksumListRefused,
     14,
     Files::kChecksumListBad,
     nullptr,
     true,
     "",
     nullptr,
     {},
     "@list:5"},
    {"ChecksumListRequired",
     RunEnd::kChecksumListMissing,
     14,
     Files::kEveryStage,
     nullptr,
     true,
     "/checksums:required",
     nullptr,
     {},
     "@list"},
};

// Rows no /auto case here brings about, and where each is shown, if at all.
const RunEnd kShownElsewhere[] = {
    RunEnd::kNoDevice,          // /auto starts no run without a device: UpdatingFlag
    RunEnd::kNoReply,           // a listener stuck in the library: UpdateRunPhases
    RunEnd::kFileNotLoaded,     // changed between check and load: FileReplacedAfterItsCheck
    RunEnd::kNoWorkerThread,    // no thread to be had: not provoked
    RunEnd::kSenderUnfinished,  // a sender stopped untold: UpdateRunPhases
    RunEnd::kDeviceGone,        // the device gone before its stage: UpdateRunPhases
    RunEnd::kConsoleClosed,     // Wine sends no console close: ConsoleTest posts it
    RunEnd::kAnotherCopy,       // OneCopyTest
    RunEnd::kLogRefused,        // LogFileTest
    RunEnd::kReportRefused,     // BenchLoopTest, LogFileTest
    RunEnd::kReportUnwritable,  // a full disk, through a seam: ReportWriteTest
    RunEnd::kOnBattery,         // Wine reports mains power: PowerBeforeTheFirstByte
};

DeviceEmulatorConfig ConfigFor(const UnattendedCase& c) {
  DeviceEmulatorConfig config;
  if (c.device) c.device(config);
  return config;
}

TEST(UnattendedEnds, EveryRowOfTheEndTableIsBroughtAboutHereOrShownElsewhere) {
  std::set<RunEnd> covered(std::begin(kShownElsewhere), std::end(kShownElsewhere));
  for (const UnattendedCase& c : kCases) {
    covered.insert(c.end);
    covered.insert(c.stages.begin(), c.stages.end());
  }
  for (const EndRow& row : kEndTable) {
    EXPECT_EQ(covered.count(row.end), 1u) << row.logWords;
  }
}

class Unattended : public ::testing::TestWithParam<UnattendedCase> {
 protected:
  Unattended() : session(ConfigFor(GetParam())) {}

  std::string FilesFolder() const { return session.folder.InCurrentFolder(kFilesFolder); }

  UpdateSession session;
};

TEST_P(Unattended, EndsAsItsRowSays) {
  const UnattendedCase& c = GetParam();
  const EndRow& row = EndRowOf(c.end);
  ASSERT_EQ(static_cast<int>(row.exitCode), c.exitCode);
  if (c.files != Files::kNoFolder) {
    ASSERT_TRUE(::CreateDirectoryA(FilesFolder().c_str(), nullptr));
  }
  const std::vector<Bytes> images = FolderImages(c.files);
  ASSERT_TRUE(WriteStageImages(FilesFolder(), images));
  if (const std::optional<std::string> list = ChecksumList(c.files)) {
    ASSERT_TRUE(WriteText(FilesFolder() + "\\" + kChecksumListName, *list));
  }
  if (!c.withLibrary) {
    ASSERT_TRUE(::DeleteFileA(session.folder.InProgramFolder(kDeviceLibraryName).c_str()));
  }
  ASSERT_TRUE(session.device.Start());

  std::string arguments = kCommonArguments;
  if (*c.moreArguments) arguments += std::string(" ") + c.moreArguments;
  const ULONGLONG startedMs = ::GetTickCount64();
  ASSERT_TRUE(session.app.Start(session.folder.Launch(arguments)));
  Context context{session, FilesFolder()};
  if (c.during) c.during(context);
  bool sawBox = false;
  ASSERT_TRUE(uidriver::WaitUntil(
      [&] {
        sawBox = sawBox || bool(session.app.FindMessageBox());
        return !session.app.IsRunning();
      },
      kExitBoundMs));
  const ULONGLONG ranMs = ::GetTickCount64() - startedMs;
  EXPECT_FALSE(sawBox);
  EXPECT_EQ(session.app.WaitForExit(0), static_cast<DWORD>(c.exitCode));
  EXPECT_FALSE(FileExists(session.folder.InCurrentFolder(kInstallerLog)));

  const std::string log = ReadText(session.folder.InCurrentFolder(kLogName));
  if (c.end == RunEnd::kCommandLine) {
    EXPECT_EQ(session.device.OpenCount(DevicePipe::kPresence), 0u);
    return;
  }
  const std::string ended = std::string("unattended update ended: ") + row.logWords +
                            "; exit code " + std::to_string(c.exitCode) + ", " +
                            ExitCodeMeaning(row.exitCode);
  EXPECT_NE(log.find(ended), std::string::npos) << ended << "\nin:\n" << log;
  // /auto looks for files and the library before it waits for the device:
  // those two end the program before any run, and nothing is shown.
  const bool beforeAnyRun = c.end == RunEnd::kNoUpdateFile || c.end == RunEnd::kLibraryMissing;
  if (row.scope == EndScope::kRun && !beforeAnyRun) {
    EXPECT_NE(log.find(std::string("run ended: ") + row.logWords), std::string::npos) << log;
  }
  if (row.textKey && !beforeAnyRun) {
    std::string text = session.LangText(row.textKey);
    if (c.subject) {
      const std::string subject = c.subject;
      const std::string list = FilesFolder() + "\\" + kChecksumListName;
      text += "\n" + (subject.rfind("@list", 0) == 0 ? list + subject.substr(5) : subject);
    }
    EXPECT_NE(log.find("\"" + text + "\""), std::string::npos) << text << "\nin:\n" << log;
  }
  // The log says whether a list was used and what it said.
  if (row.scope == EndScope::kRun && !beforeAnyRun) {
    const std::string said = ChecksumList(c.files) || c.end == RunEnd::kChecksumListMissing
                                 ? "checksum list: " + FilesFolder() + "\\" + kChecksumListName
                                 : std::string("checksum list: none");
    EXPECT_NE(log.find(said), std::string::npos) << said << "\nin:\n" << log;
  }
  // Refused before the identification request: the device heard nothing.
  if (row.textKey == lang::kChecksumDiffers || row.textKey == lang::kChecksumNotListed ||
      row.textKey == lang::kChecksumListedAbsent || row.textKey == lang::kChecksumListUnusable ||
      row.textKey == lang::kChecksumListRequired) {
    EXPECT_TRUE(session.device.Bytes().empty());
  }
  if (c.end == RunEnd::kChangedSinceCheck) {
    EXPECT_EQ(session.device.Bytes(), Concat({wire::Request(), wire::OnTheWire(images[0])}));
  }
  size_t at = 0;
  for (size_t stage = 0; stage < c.stages.size(); ++stage) {
    const std::string line = std::string("stage ") + kUpdateStages[stage].fileName;
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\nin:\n" << log;
    const std::string words = EndRowOf(c.stages[stage]).logWords;
    EXPECT_EQ(log.compare(log.find(": ", at) + 2, words.size(), words), 0) << words << "\nin:\n"
                                                                           << log.substr(at, 200);
  }

  if (c.end == RunEnd::kTimeLimit) {
    EXPECT_GE(ranMs, kTimeLimitSeconds * 1000ULL);
    EXPECT_LT(ranMs, kTimeLimitSeconds * 1000ULL + kLimitSlackMs);
    EXPECT_EQ(session.device.Bytes(), wire::Request());
  }
  if (c.end == RunEnd::kPlannedFileGone) {
    // The first file went whole, nothing of the others: the run read nothing
    // from elsewhere in their place.
    EXPECT_EQ(session.device.Bytes(), Concat({wire::Request(), wire::OnTheWire(images[0])}));
  }
  if (c.exitCode != 0) {
    EXPECT_EQ(log.find(session.LangText(lang::kUpdateComplete)), std::string::npos) << log;
    return;
  }
  Bytes expected = wire::Request();
  for (const Bytes& image : images) {
    if (!image.empty() && image[1] != 0) expected = Concat({expected, wire::OnTheWire(image)});
  }
  EXPECT_EQ(session.device.Bytes(), expected);
  for (size_t stage = 0; stage < images.size(); ++stage) {
    if (images[stage].empty()) continue;
    EXPECT_NE(log.find(kUpdateStages[stage].fileName), std::string::npos)
        << kUpdateStages[stage].fileName << " in:\n"
        << log;
  }
}

INSTANTIATE_TEST_SUITE_P(EndTable, Unattended, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UnattendedCase>& info) {
                           return std::string(info.param.name);
                         });

// A folder of 246 characters made only of 8.3 names: "<folder>\firmware.qv9"
// fits the classic path limit, "<folder>\KALDER_IMG.qv9" does not, and the
// folder has no shorter form. The current folder holds files of the same
// names that must never reach the device.
constexpr size_t kLongFolderLength = 246;
constexpr char kShortPart[] = "aaaaaaaa";

bool WriteLongPath(const std::string& path, const Bytes& bytes) {
  const std::wstring wide = L"\\\\?\\" + Wide(path);
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  ::CloseHandle(file);
  return whole;
}

// Made of 8.3 names at the drive's root, removed with what it holds.
class LongFolder {
 public:
  LongFolder() {
    m_root = "C:\\Q" + std::to_string(::GetCurrentProcessId() % 10000000);
    m_path = m_root;
    const size_t part = 1 + sizeof kShortPart - 1;
    while (kLongFolderLength - m_path.size() > part + 1) m_path += std::string("\\") + kShortPart;
    // The rest, 2 to 10 characters, in one or two short names.
    size_t rest = kLongFolderLength - m_path.size();
    if (rest > part) {
      m_path += "\\bbbb";
      rest -= 5;
    }
    m_path += "\\" + std::string(rest - 1, 'c');
  }
  ~LongFolder() {
    for (const UpdateStage& stage : kUpdateStages) {
      ::DeleteFileW((L"\\\\?\\" + Wide(m_path + "\\" + stage.fileName)).c_str());
    }
    for (std::string path = m_path;;) {
      ::RemoveDirectoryW((L"\\\\?\\" + Wide(path)).c_str());
      if (path.size() <= m_root.size()) break;
      path.resize(path.find_last_of('\\'));
    }
  }
  bool Make() const {
    for (size_t at = m_root.size(); at != std::string::npos; at = m_path.find('\\', at + 1)) {
      ::CreateDirectoryW((L"\\\\?\\" + Wide(m_path.substr(0, at))).c_str(), nullptr);
    }
    return ::CreateDirectoryW((L"\\\\?\\" + Wide(m_path)).c_str(), nullptr) != FALSE;
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_root;
  std::string m_path;
};

TEST(UnattendedLongFolder, SendsExactlyTheFolderFilesNeverTheCurrentFolders) {
  UpdateSession session;
  LongFolder folder;
  ASSERT_EQ(folder.Path().size(), kLongFolderLength) << folder.Path();
  ASSERT_TRUE(folder.Make()) << folder.Path();
  const std::vector<Bytes> images = EveryStageImage();
  for (int stage = kFirstStage; stage <= kLastStage; ++stage) {
    ASSERT_TRUE(WriteLongPath(folder.Path() + "\\" + kUpdateStages[stage].fileName, images[stage]));
  }
  // The same names in the current folder, with other bytes.
  ASSERT_TRUE(
      WriteBytes(session.folder.InCurrentFolder(kUpdateStages[1].fileName), MakeImage(500, 77)));
  ASSERT_TRUE(
      WriteBytes(session.folder.InCurrentFolder(kUpdateStages[2].fileName), MakeImage(600, 78)));
  ASSERT_TRUE(session.device.Start());
  ASSERT_TRUE(session.app.Start(
      session.folder.Launch("/auto /folder:\"" + folder.Path() + "\" \"/log:bench run.log\"")));
  ASSERT_TRUE(uidriver::WaitUntil([&] { return !session.app.IsRunning(); }, kExitBoundMs));
  EXPECT_EQ(session.app.WaitForExit(0), 0u) << ReadText(session.folder.InCurrentFolder(kLogName));
  Bytes expected = wire::Request();
  for (const Bytes& image : images) expected = Concat({expected, wire::OnTheWire(image)});
  EXPECT_EQ(session.device.Bytes(), expected);
}

}  // namespace
