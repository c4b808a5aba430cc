// The update folder a person chooses, end to end: a folder or update file
// given as the only word (dropped on the program, "Open with"), a folder
// dropped on the dialog, and an installed copy started in its own folder,
// which looks in the folder chosen last time, or asks for one. Each time the stage line names
// the folder and the update sends that folder's files, and only those.
#include <windows.h>
// windows.h must come first.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QuelvoApp.h"
#include "app/resource.h"
#include "desktop/UpdateFolderChoice.h"
#include "files/Utf8Path.h"
#include "harness/session/LangTexts.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "harness/uidriver/Poll.h"
#include "text/LangKeys.h"

namespace {

// An "&" that the stage line must show, not take for an access key.
constexpr char kChosenFolder[] = "R&D updates";

// Where the program keeps the user's choice: the application's key.
std::wstring SettingsKey() {
  return L"Software\\" + Wide(kQuelvoRegistryKey) + L"\\Quelvo\\" +
         Wide(UpdateFolderChoice::kSettingsSection);
}

void ForgetChoice() {
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey().c_str(),
                       Wide(UpdateFolderChoice::kFolderEntry).c_str());
}

bool RememberChoice(const std::string& folder) {
  const std::wstring value = Wide(folder);
  return ::RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey().c_str(),
                           Wide(UpdateFolderChoice::kFolderEntry).c_str(), REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
         ERROR_SUCCESS;
}

std::string RememberedChoice() {
  wchar_t value[MAX_PATH] = L"";
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, SettingsKey().c_str(),
                     Wide(UpdateFolderChoice::kFolderEntry).c_str(), RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
    return std::string();
  }
  return uidriver::Utf8Of(value);
}

// The user's Downloads folder; empty when this prefix has none.
std::string DownloadsFolder() {
  wchar_t* downloads = nullptr;
  if (::SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &downloads) != S_OK) {
    return std::string();
  }
  const std::string folder = uidriver::Utf8Of(downloads);
  ::CoTaskMemFree(downloads);
  if (::GetFileAttributesW(Wide(folder).c_str()) == INVALID_FILE_ATTRIBUTES) return std::string();
  return folder;
}

// A DROPFILES block naming `path`, written into the program's memory, as
// the shell hands one over; the program frees it with DragFinish.
bool PostDrop(const uidriver::AppProcess& app, HWND dialog, const std::string& path) {
  const std::wstring wide = Wide(path);
  std::vector<unsigned char> block(sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t), 0);
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  memcpy(block.data(), &header, sizeof header);
  memcpy(block.data() + sizeof header, wide.c_str(), wide.size() * sizeof(wchar_t));
  void* remote = ::VirtualAllocEx(app.Handle(), nullptr, block.size(), MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
  return remote &&
         ::WriteProcessMemory(app.Handle(), remote, block.data(), block.size(), nullptr) &&
         ::PostMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

class UpdateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetChoice();
    chosen = session.folder.InCurrentFolder(kChosenFolder);
    ASSERT_TRUE(MakeFolder(chosen));
  }
  void TearDown() override { ForgetChoice(); }

  // Two stages' files in the chosen folder, and others in the current one
  // that must not be sent.
  void AddFiles() {
    ASSERT_TRUE(WriteBytes(chosen + "\\" + kUpdateStages[kFirstStage].fileName, firmware));
    ASSERT_TRUE(WriteBytes(chosen + "\\" + kUpdateStages[kLastStage].fileName, data));
    session.AddStageFile(kSecondStage, MakeImage(wire::kChunkBytes, 9));
  }

  std::string FolderLine(const std::string& folder) const {
    return SampleText(lang::kUpdateFolderIs) + "\n" + folder;
  }

  // The line draws its text as written: an "&" is no access key there.
  void ExpectAmpersandsShown(int id) const {
    const LONG style = ::GetWindowLongW(session.dialog.Control(id), GWL_STYLE);
    EXPECT_TRUE(style & SS_NOPREFIX) << "control " << id;
  }

  void ExpectTheChosenFilesSent() {
    const Bytes expected =
        Concat({wire::Request(), wire::OnTheWire(firmware), wire::OnTheWire(data)});
    ASSERT_TRUE(session.RunUpdateUntil(expected.size()));
    EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kUpdateComplete)));
    EXPECT_EQ(session.device.Bytes(), expected);
  }

  void StartWithTheOnlyWord(const std::string& word) {
    ASSERT_TRUE(session.device.Start());
    ASSERT_TRUE(session.app.Start(session.folder.Launch("\"" + word + "\"")));
    session.dialog = session.app.WaitForMainDialog();
    ASSERT_TRUE(session.dialog);
    EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, FolderLine(chosen)))
        << session.Text(IDC_STAGE_TEXT).value_or("(none)");
    ExpectAmpersandsShown(IDC_STAGE_TEXT);
    ExpectAmpersandsShown(IDC_RESULT_TEXT);
    ASSERT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, session.LangText(lang::kDeviceAttached)));
    ExpectTheChosenFilesSent();
    EXPECT_EQ(RememberedChoice(), chosen);
  }

  // As an installed copy starts from the Start menu.
  StartHow InTheProgramFolder() const {
    StartHow how;
    how.currentFolder = session.folder.ProgramFolder();
    return how;
  }
  // A window of the program's other than its dialog (the folder picker).
  uidriver::DialogWindow WaitForOtherDialog() const {
    uidriver::DialogWindow other;
    uidriver::WaitUntil(
        [&] {
          for (HWND window : session.app.Dialogs()) {
            if (window != session.dialog.Handle()) other = uidriver::DialogWindow(window);
          }
          return other.Exists();
        },
        uidriver::kDefaultTimeoutMs);
    return other;
  }
  UpdateSession session;
  std::string chosen;
  const Bytes firmware = MakeImage(2 * wire::kChunkBytes + 3, 1);
  const Bytes data = MakeImage(wire::kChunkBytes, 2);
};

TEST_F(UpdateFolder, GivenAsTheOnlyWordIsUsedNamedAndRemembered) {
  AddFiles();
  StartWithTheOnlyWord(chosen);
}

TEST_F(UpdateFolder, AnUpdateFileGivenAsTheOnlyWordGivesItsFolder) {
  AddFiles();
  StartWithTheOnlyWord(chosen + "\\" + kUpdateStages[kLastStage].fileName);
}

TEST_F(UpdateFolder, DroppedOnTheDialogIsUsedAndNamed) {
  AddFiles();
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(PostDrop(session.app, session.dialog.Handle(), chosen));
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, FolderLine(chosen)))
      << session.Text(IDC_STAGE_TEXT).value_or("(none)");
  ExpectTheChosenFilesSent();
  EXPECT_EQ(RememberedChoice(), chosen);
}

TEST_F(UpdateFolder, AnInstalledCopyInItsOwnFolderLooksInTheRememberedOne) {
  AddFiles();
  ASSERT_TRUE(RememberChoice(chosen));
  ASSERT_TRUE(session.Start(InTheProgramFolder())) << session.FailedStep();
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, FolderLine(chosen)))
      << session.Text(IDC_STAGE_TEXT).value_or("(none)");
  ExpectTheChosenFilesSent();
}

// Files nobody chose (an old release, what a web page saved) wait in the
// Downloads folder: a click opens the picker there and sends nothing.
TEST_F(UpdateFolder, WithNothingRememberedAClickOpensThePickerAndSendsNothing) {
  const std::string downloadsFolder = DownloadsFolder();
  if (downloadsFolder.empty()) GTEST_SKIP() << "this prefix has no Downloads folder";
  const std::string stale = downloadsFolder + "\\" + kUpdateStages[kFirstStage].fileName;
  const bool planted = ::GetFileAttributesW(Wide(stale).c_str()) == INVALID_FILE_ATTRIBUTES &&
                       WriteBytes(stale, firmware);
  ASSERT_TRUE(session.Start(InTheProgramFolder())) << session.FailedStep();
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kNoUpdateFolderChosen)))
      << session.Text(IDC_STAGE_TEXT).value_or("(none)");
  session.dialog.Click(IDC_UPDATE_BUTTON);
  const uidriver::DialogWindow picker = WaitForOtherDialog();
  EXPECT_TRUE(picker.Exists()) << "no folder picker opened";
  if (picker.Exists()) {
    picker.PressEscape();
    picker.WaitUntilClosed();
  }
  EXPECT_TRUE(session.device.Bytes().empty());
  EXPECT_EQ(RememberedChoice(), "");
  if (planted) ::DeleteFileW(Wide(stale).c_str());
}

TEST_F(UpdateFolder, ACopyInItsOwnFolderWithUpdateFilesBesideItUsesThose) {
  AddFiles();
  ASSERT_TRUE(RememberChoice(chosen));
  const Bytes own = MakeImage(wire::kChunkBytes + 5, 3);
  ASSERT_TRUE(WriteBytes(session.folder.InProgramFolder(kUpdateStages[kFirstStage].fileName), own));
  ASSERT_TRUE(session.Start(InTheProgramFolder())) << session.FailedStep();
  EXPECT_EQ(session.Text(IDC_STAGE_TEXT).value_or("").find(kChosenFolder), std::string::npos);

  const Bytes expected = Concat({wire::Request(), wire::OnTheWire(own)});
  ASSERT_TRUE(session.RunUpdateUntil(expected.size()));
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kUpdateComplete)));
  EXPECT_EQ(session.device.Bytes(), expected);
}

// A remembered folder that was deleted since is forgotten and said so; it is
// neither named nor used, and Downloads does not stand in for it.
TEST_F(UpdateFolder, ARememberedFolderDeletedSinceIsNeitherNamedNorUsed) {
  ASSERT_TRUE(RememberChoice(chosen));
  ASSERT_TRUE(::RemoveDirectoryW(Wide(chosen).c_str()));
  ASSERT_TRUE(session.Start(InTheProgramFolder())) << session.FailedStep();
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kChosenFolderGone)))
      << session.Text(IDC_STAGE_TEXT).value_or("(none)");
  EXPECT_EQ(session.Text(IDC_STAGE_TEXT).value_or("").find(kChosenFolder), std::string::npos);
  EXPECT_EQ(RememberedChoice(), "");
}

}  // namespace
