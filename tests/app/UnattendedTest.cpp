// /auto end to end: the real program against its own emulated device, one
// row per exit code. Every row checks that no message box appeared (one
// would hold an unattended program for good) and that the driver installer
// was not started; the good row checks every byte the device received and
// that the /log file names each file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "update/UpdateStages.h"

namespace {

// Relative and with a blank: the command line's quoting and the program's
// current folder both take part.
constexpr char kFilesFolder[] = "update files";
constexpr char kLogName[] = "bench run.log";
constexpr char kCommonArguments[] = "/auto /folder:\"update files\" \"/log:bench run.log\"";
constexpr char kInstallerLog[] = "Prossel.log";
constexpr DWORD kExitBoundMs = 60000;

// Into the image of the first stage: the device is unplugged mid-image.
constexpr size_t kFirstImagePayload = 8 * wire::kChunkBytes;
constexpr unsigned long long kUnplugAfterBytes = 1 + wire::kStartCommandBytes + 5000;
// The identification opens "PIPE00" first, the first stage second.
constexpr unsigned kFirstStageOpen = 2;

enum class Files { kNone, kEveryStage, kFirstNotMarked };

struct UnattendedCase {
  const char* name;
  Files files;
  void (*device)(DeviceEmulatorConfig& config);  // nullptr: a good device
  bool withLibrary;
  const char* moreArguments;
  DWORD exitCode;
};

void PrintTo(const UnattendedCase& c, std::ostream* out) { *out << c.name; }

std::vector<Bytes> EveryStageImage() {
  return {MakeImage(kFirstImagePayload, 1), MakeImage(wire::kChunkBytes + 1, 2), MakeImage(4, 3),
          MakeImage(3000, 4)};
}

const UnattendedCase kCases[] = {
    {"EveryFileSent", Files::kEveryStage, nullptr, true, "", 0},
    {"NoUpdateFile", Files::kNone, nullptr, true, "", 1},
    {"NoDeviceWithinTheWait", Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.present = false; }, true, "/wait:1", 2},
    {"LibraryMissing", Files::kEveryStage, nullptr, false, "", 3},
    {"NotIdentified", Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.reply = Bytes(10, 'X'); }, true, "", 4},
    {"NotAnUpdateFile", Files::kFirstNotMarked, nullptr, true, "", 5},
    {"PipeNotOpened", Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.refusePipe00Open = kFirstStageOpen; }, true, "", 6},
    {"DeviceLostMidImage", Files::kEveryStage,
     [](DeviceEmulatorConfig& config) { config.unplugAfterBytes = kUnplugAfterBytes; }, true, "",
     7},
    {"CommandLineNotUnderstood", Files::kEveryStage, nullptr, true, "/wait:soon", 9},
};

DeviceEmulatorConfig ConfigFor(const UnattendedCase& c) {
  DeviceEmulatorConfig config;
  if (c.device) c.device(config);
  return config;
}

class Unattended : public ::testing::TestWithParam<UnattendedCase> {
 protected:
  Unattended() : session(ConfigFor(GetParam())) {}

  std::string FilesPath(int stage) const {
    return session.folder.InCurrentFolder(kFilesFolder) + "\\" + kUpdateStages[stage].fileName;
  }

  UpdateSession session;
};

TEST_P(Unattended, EndsWithItsCodeAndNoBox) {
  const UnattendedCase& c = GetParam();
  ASSERT_TRUE(::CreateDirectoryA(session.folder.InCurrentFolder(kFilesFolder).c_str(), nullptr));
  const std::vector<Bytes> images = EveryStageImage();
  ASSERT_EQ(images.size(), static_cast<size_t>(kStageCount));
  if (c.files != Files::kNone) {
    for (int stage = kFirstStage; stage <= kLastStage; ++stage) {
      const bool spoilt = c.files == Files::kFirstNotMarked && stage == kFirstStage;
      ASSERT_TRUE(
          WriteBytes(FilesPath(stage), spoilt ? Marked(images[stage], 'X') : images[stage]));
    }
  }
  if (!c.withLibrary) {
    ASSERT_TRUE(::DeleteFileA(session.folder.InProgramFolder(kDeviceLibraryName).c_str()));
  }
  ASSERT_TRUE(session.device.Start());

  std::string arguments = kCommonArguments;
  if (*c.moreArguments) arguments += std::string(" ") + c.moreArguments;
  ASSERT_TRUE(session.app.Start(session.folder.Launch(arguments)));
  bool sawBox = false;
  ASSERT_TRUE(uidriver::WaitUntil(
      [&] {
        sawBox = sawBox || bool(session.app.FindMessageBox());
        return !session.app.IsRunning();
      },
      kExitBoundMs));
  EXPECT_FALSE(sawBox);
  EXPECT_EQ(session.app.WaitForExit(0), c.exitCode);
  EXPECT_FALSE(FileExists(session.folder.InCurrentFolder(kInstallerLog)));

  const std::string log = ReadText(session.folder.InCurrentFolder(kLogName));
  if (c.exitCode == 9) {
    EXPECT_EQ(session.device.OpenCount(DevicePipe::kPresence), 0u);
    return;
  }
  EXPECT_NE(log.find("exit code " + std::to_string(c.exitCode)), std::string::npos) << log;
  if (c.exitCode != 0) return;
  Bytes expected = wire::Request();
  for (const Bytes& image : images) expected = Concat({expected, wire::OnTheWire(image)});
  EXPECT_EQ(session.device.Bytes(), expected);
  for (const UpdateStage& stage : kUpdateStages) {
    EXPECT_NE(log.find(stage.fileName), std::string::npos) << stage.fileName << " in:\n" << log;
  }
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, Unattended, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UnattendedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
