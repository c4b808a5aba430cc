// The x64 package as a deployment tool uses it, under Wine: a silent
// per-machine install, the installed program run unattended against the
// emulated device, a newer package over it, an older one and a rebuilt one
// of the same version refused, and a silent removal that leaves nothing
// behind.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "QuelvoVersion.h"
#include "device/DeviceLibrary.h"
#include "files/Utf8Path.h"
#include "harness/session/StageImages.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "tests/msi/InstalledProduct.h"
#include "text/LangText.h"
#include "update/UpdateStages.h"

namespace {

constexpr DWORD kExitBoundMs = 60000;
// Windows Installer's "fatal error during installation": a launch condition
// that does not hold.
constexpr DWORD kInstallFailed = 1603;
constexpr wchar_t kShortcutName[] = L"\\Quelvo.lnk";
constexpr wchar_t kProgramName[] = L"\\Quelvo.exe";

using uidriver::Utf8Of;

// The packages lie beside build/bin: the release ones in packages/, the
// test's builds of the same package a version later in msi-test/.
std::wstring ReleasePackage() {
  return Wide(BinFolder()) + L"\\..\\packages\\Quelvo-" + Wide(QUELVO_VERSION_STRING) + L"-x64.msi";
}
std::wstring TestPackage(const wchar_t* name) {
  return Wide(BinFolder()) + L"\\..\\msi-test\\Quelvo-" + name + L"-x64.msi";
}
std::wstring NewerPackage() { return TestPackage(L"newer"); }
// The newer package built again: its own ProductCode, the same version.
std::wstring RebuiltPackage() { return TestPackage(L"newer-rebuilt"); }

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// Where the event viewer finds the program's event texts.
constexpr wchar_t kEventSourceKey[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Quelvo";
// Error, warning and information events.
constexpr DWORD kEventTypes =
    EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;

// A value of the event source's key, as `reg query` shows it; nullopt when
// the key or the value is missing.
std::optional<std::wstring> EventSourceText(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, kEventSourceKey, name,
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                     &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}
std::optional<DWORD> EventSourceNumber(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, kEventSourceKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

std::wstring InstallFolder() { return ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Quelvo"; }

// Per machine on Windows; Wine puts a per-machine shortcut into the user's
// Start menu, so either counts.
std::wstring FindShortcut() {
  for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
    const std::wstring path = ShellFolder(csidl) + kShortcutName;
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  }
  return std::wstring();
}

class InstallPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    upgradeCode = PackageProperty(ReleasePackage(), L"UpgradeCode");
    ASSERT_FALSE(upgradeCode.empty())
        << "no package at " << Utf8Of(ReleasePackage()) << "; scripts/test.sh makes it";
    newerVersion = PackageProperty(NewerPackage(), L"ProductVersion");
    ASSERT_FALSE(newerVersion.empty()) << "no package at " << Utf8Of(NewerPackage());
    RemoveEveryInstalledCopy();
  }

  void TearDown() override {
    RemoveEveryInstalledCopy();
    ::CoUninitialize();
  }

  // What a failed run before this one may have left installed.
  void RemoveEveryInstalledCopy() {
    ::DeleteFileW((InstallFolder() + L"\\" + Wide(kDeviceLibraryName)).c_str());
    for (const std::wstring& product : InstalledProducts(upgradeCode)) {
      RunMsiexec(L"/x " + product + L" /qn");
    }
  }

  // The one installed product's version; empty unless exactly one is.
  std::wstring TheInstalledVersion() const {
    const std::vector<std::wstring> products = InstalledProducts(upgradeCode);
    if (products.size() != 1) return std::wstring();
    return ProductInfo(products[0], kProductVersionString);
  }

  std::wstring upgradeCode;
  std::wstring newerVersion;
};

TEST_F(InstallPackage, InstallsRunsUpgradesRefusesSameOrOlderAndRemovesCleanly) {
  // Install.
  ASSERT_EQ(RunMsiexec(L"/i " + Quoted(ReleasePackage()) + L" /qn"), 0u);
  const std::wstring program = InstallFolder() + kProgramName;
  for (const char* name : {"Quelvo.exe", "lang.ini", "UserGuide.txt", "lang\\en\\lang.ini",
                           "lang\\de\\lang.ini", "lang\\ja\\lang.ini", "lang\\ko\\lang.ini"}) {
    EXPECT_TRUE(FileExists(Utf8Of(InstallFolder()) + "\\" + name)) << name;
  }
  EXPECT_EQ(ReadBytes(Utf8Of(InstallFolder()) + "\\lang.ini"), ReadBytes(BinPath(kLangFileName)));
  const std::wstring shortcut = FindShortcut();
  ASSERT_FALSE(shortcut.empty());
  EXPECT_EQ(::lstrcmpiW(ShortcutTarget(shortcut).c_str(), program.c_str()), 0)
      << Utf8Of(ShortcutTarget(shortcut));
  const std::vector<std::wstring> products = InstalledProducts(upgradeCode);
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(AppsEntryValue(products[0], L"DisplayName"),
            PackageProperty(ReleasePackage(), L"ProductName"));
  EXPECT_EQ(AppsEntryValue(products[0], L"DisplayVersion"), Wide(QUELVO_VERSION_STRING));
  EXPECT_EQ(AppsEntryValue(products[0], L"Publisher"), Wide(QUELVO_PUBLISHER));
  // The event source, registered for the installed program's message table.
  const std::optional<std::wstring> messageFile = EventSourceText(L"EventMessageFile");
  ASSERT_TRUE(messageFile.has_value());
  EXPECT_EQ(::lstrcmpiW(messageFile->c_str(), program.c_str()), 0) << Utf8Of(*messageFile);
  EXPECT_EQ(EventSourceNumber(L"TypesSupported"), kEventTypes);

  // Run the installed program unattended, its device library beside it.
  {
    UpdateSession session;
    ASSERT_TRUE(CopyInto(BinPath(kDeviceLibraryName), Utf8Of(InstallFolder()), kDeviceLibraryName));
    ASSERT_TRUE(MakeFolder(session.folder.InCurrentFolder(kFilesFolder)));
    const std::vector<Bytes> images = EveryStageImage();
    ASSERT_TRUE(WriteStageImages(session.folder.InCurrentFolder(kFilesFolder), images));
    ASSERT_TRUE(session.device.Start());
    uidriver::LaunchOptions options =
        session.folder.Launch(std::string("/auto /folder:\"") + kFilesFolder + "\"");
    options.program = Utf8Of(program);
    ASSERT_TRUE(session.app.Start(options));
    EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), 0u);
    Bytes expected = wire::Request();
    for (const Bytes& image : images) expected = Concat({expected, wire::OnTheWire(image)});
    EXPECT_EQ(session.device.Bytes(), expected);
  }

  // A newer package replaces it; one product stays installed.
  ASSERT_EQ(RunMsiexec(L"/i " + Quoted(NewerPackage()) + L" /qn"), 0u);
  EXPECT_EQ(TheInstalledVersion(), newerVersion);
  EXPECT_TRUE(FileExists(Utf8Of(program)));

  // An older package and another build of the installed version are refused
  // and change nothing.
  ASSERT_NE(PackageProperty(RebuiltPackage(), L"ProductCode"),
            PackageProperty(NewerPackage(), L"ProductCode"));
  for (const std::wstring& refused : {ReleasePackage(), RebuiltPackage()}) {
    EXPECT_EQ(RunMsiexec(L"/i " + Quoted(refused) + L" /qn"), kInstallFailed) << Utf8Of(refused);
    EXPECT_EQ(TheInstalledVersion(), newerVersion);
    EXPECT_TRUE(FileExists(Utf8Of(program)));
  }

  // Removed, nothing of it is left: the library the test put there goes first,
  // as its owner would take it; the package removes only what it installed.
  ASSERT_TRUE(::DeleteFileW((InstallFolder() + L"\\" + Wide(kDeviceLibraryName)).c_str()));
  const std::vector<std::wstring> upgraded = InstalledProducts(upgradeCode);
  ASSERT_EQ(upgraded.size(), 1u);
  EXPECT_EQ(RunMsiexec(L"/x " + Quoted(NewerPackage()) + L" /qn"), 0u);
  EXPECT_TRUE(InstalledProducts(upgradeCode).empty());
  EXPECT_EQ(::GetFileAttributesW(InstallFolder().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FindShortcut().empty());
  EXPECT_FALSE(AppsEntryValue(upgraded[0], L"DisplayName").has_value());
  EXPECT_FALSE(EventSourceText(L"EventMessageFile").has_value());
}

// LANGUAGE picks the text table installed as lang.ini, and an upgrade
// without it keeps the choice; LANGUAGE given again changes it.
TEST_F(InstallPackage, InstallsTheChosenLanguagesTableAndAnUpgradeKeepsIt) {
  const std::string installedTable = Utf8Of(InstallFolder()) + "\\" + kLangFileName;
  const auto table = [](const char* language) {
    return ReadBytes(BinPath(std::string("lang\\") + language + "\\" + kLangFileName));
  };
  ASSERT_FALSE(table("ja").empty());
  ASSERT_NE(table("ja"), table("en"));

  ASSERT_EQ(RunMsiexec(L"/i " + Quoted(ReleasePackage()) + L" LANGUAGE=ja /qn"), 0u);
  EXPECT_EQ(ReadBytes(installedTable), table("ja"));
  ASSERT_EQ(RunMsiexec(L"/i " + Quoted(NewerPackage()) + L" /qn"), 0u);
  EXPECT_EQ(TheInstalledVersion(), newerVersion);
  EXPECT_EQ(ReadBytes(installedTable), table("ja")) << "the upgrade lost the language";
  for (const char* name : {"lang\\en\\lang.ini", "lang\\ja\\lang.ini"}) {
    EXPECT_TRUE(FileExists(Utf8Of(InstallFolder()) + "\\" + name)) << name;
  }
}

// The program trusts the files beside it: a folder outside Program Files,
// which users may be able to write, is refused before anything is installed.
TEST_F(InstallPackage, RefusesAFolderOutsideProgramFiles) {
  const std::wstring outside = L"C:\\QuelvoOutside";
  const std::wstring climbsOut = ShellFolder(CSIDL_PROGRAM_FILES) + L"\\..\\QuelvoOutside";
  for (const std::wstring& folder : {outside, climbsOut}) {
    EXPECT_EQ(
        RunMsiexec(L"/i " + Quoted(ReleasePackage()) + L" INSTALLDIR=" + Quoted(folder) + L" /qn"),
        kInstallFailed)
        << Utf8Of(folder);
    EXPECT_TRUE(InstalledProducts(upgradeCode).empty());
    EXPECT_EQ(::GetFileAttributesW(outside.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  // A folder of its own under Program Files is taken.
  const std::wstring inside = ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Quelvo Elsewhere";
  ASSERT_EQ(
      RunMsiexec(L"/i " + Quoted(ReleasePackage()) + L" INSTALLDIR=" + Quoted(inside) + L" /qn"),
      0u);
  EXPECT_TRUE(FileExists(Utf8Of(inside) + "\\Quelvo.exe"));
  EXPECT_EQ(RunMsiexec(L"/x " + Quoted(ReleasePackage()) + L" /qn"), 0u);
  EXPECT_TRUE(InstalledProducts(upgradeCode).empty());
  // Wine's Windows Installer removes the files of the folder it would have
  // chosen itself, not of the one given: what it leaves goes here.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(inside), ignored);
}

}  // namespace
