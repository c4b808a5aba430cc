// The presence watch end to end: the status line follows the emulated
// device, the driver installer starts at most once, and a device lost during
// an update ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/resource.h"
#include "harness/session/LangTexts.h"
#include "harness/session/ProgramTexts.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "text/LangKeys.h"

namespace {
constexpr char kInstallerLog[] = "Prossel.log";
// Several probe periods: long enough for the installer to have been started
// again if the watch did that wrongly.
constexpr DWORD kSeveralTicksMs = 3000;

// The stand-in logs each start beside its own file.
size_t InstallerStarts(const UpdateSession& session, uidriver::Place place) {
  Bytes log = ReadBytes(session.folder.PathIn(place, kInstallerLog));
  size_t lines = 0;
  for (unsigned char c : log) lines += c == '\n';
  return lines;
}

// The current folder of each start, as the stand-in logged it.
std::vector<std::string> InstallerFolders(const UpdateSession& session) {
  const Bytes log = ReadBytes(session.folder.InProgramFolder(kInstallerLog));
  std::vector<std::string> folders;
  std::string line;
  for (unsigned char c : log) {
    if (c == '\n') {
      const size_t tab = line.find('\t');
      folders.push_back(line.substr(tab + 1, line.size() - tab - 2));  // without CR
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  return folders;
}

size_t InstallerStarts(const UpdateSession& session) {
  return InstallerStarts(session, uidriver::Place::kProgramFolder);
}
}  // namespace

TEST(PresenceWatch, ADevicePresentAtStartIsShownAndNoInstallerStarts) {
  UpdateSession session;
  ASSERT_TRUE(session.Start());
  EXPECT_EQ(session.Text(IDC_DEVICE_STATUS), SampleText(lang::kDeviceAttached));
  ::Sleep(kSeveralTicksMs);
  EXPECT_EQ(session.Text(IDC_DEVICE_STATUS), SampleText(lang::kDeviceAttached));
  EXPECT_EQ(InstallerStarts(session), 0u);
  EXPECT_FALSE(session.app.FindMessageBox());
}

TEST(PresenceWatch, NoDeviceStartsTheInstallerOnceAndALaterDeviceIsShown) {
  DeviceEmulatorConfig config;
  config.present = false;
  UpdateSession session(config);
  ASSERT_TRUE(session.device.Start());
  ASSERT_TRUE(session.Start({false, false, ""}));
  ASSERT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, SampleText(lang::kDeviceNotAttached)));
  ASSERT_TRUE(uidriver::WaitUntil([&] { return InstallerStarts(session) == 1; }));
  ::Sleep(kSeveralTicksMs);
  EXPECT_EQ(InstallerStarts(session), 1u);

  // The installer beside the program starts in its own folder, not in the
  // program's current folder, which holds the update files.
  ASSERT_NE(session.folder.CurrentFolderPath(), session.folder.ProgramFolder());
  EXPECT_EQ(InstallerFolders(session), std::vector<std::string>{session.folder.ProgramFolder()});

  session.device.Attach();
  EXPECT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, SampleText(lang::kDeviceAttached)));
  session.device.Unplug();
  EXPECT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, SampleText(lang::kDeviceNotAttached)));
  ::Sleep(kSeveralTicksMs);
  EXPECT_EQ(InstallerStarts(session), 1u);
}

// The current folder holds the update files, and anyone may have put a
// program of that name there.
TEST(PresenceWatch, AnInstallerOnlyInTheCurrentFolderIsStartedOnlyAfterTheUserAgrees) {
  DeviceEmulatorConfig config;
  config.present = false;
  UpdateSession session(config);
  ASSERT_TRUE(::DeleteFileA(session.folder.InProgramFolder(uidriver::kInstallerName).c_str()));
  ASSERT_TRUE(session.folder.AddInstaller(uidriver::Place::kCurrentFolder));
  ASSERT_TRUE(session.device.Start());
  ASSERT_TRUE(session.Start({false, false, ""}));

  uidriver::MessageBoxWindow box = session.app.WaitForMessageBox();
  ASSERT_TRUE(box);
  const std::optional<std::string> question = box.Text();
  ASSERT_TRUE(question);
  EXPECT_NE(question->find(session.folder.InCurrentFolder(uidriver::kInstallerName)),
            std::string::npos)
      << *question;
  ASSERT_TRUE(box.Click(IDNO));
  EXPECT_TRUE(box.WaitUntilClosed(uidriver::kDefaultTimeoutMs));
  ::Sleep(kSeveralTicksMs);
  EXPECT_EQ(InstallerStarts(session, uidriver::Place::kCurrentFolder), 0u);
  EXPECT_FALSE(bool(session.app.FindMessageBox()));
}

TEST(PresenceWatch, ADeviceLostDuringAnUpdateEndsTheProgram) {
  DeviceEmulatorConfig config;
  config.readDelayMs = 5;
  UpdateSession session(config);
  const Bytes firmware = MakeImage(400 * wire::kChunkBytes, 21);
  session.AddStageFile(kFirstStage, firmware);
  ASSERT_TRUE(session.Start());

  ASSERT_TRUE(session.RunUpdateUntil(wire::Request().size() + wire::kStartCommandBytes +
                                     wire::kChunkBytes));
  session.device.Unplug();
  uidriver::MessageBoxWindow box = session.app.WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.Text(), std::string(kDownloadFailed));
  EXPECT_EQ(box.Icon(), uidriver::BoxIcon::kStop);
  EXPECT_EQ(session.Text(IDC_DEVICE_STATUS), SampleText(lang::kDeviceNotAttached));
  box.PressOk();
  EXPECT_EQ(session.app.WaitForExit(), 0u);

  // What arrived is the start of what was sent, nothing doubled.
  const Bytes got = session.device.Bytes();
  const Bytes sent = Concat({wire::Request(), wire::OnTheWire(firmware)});
  ASSERT_LE(got.size(), sent.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin()));
}
