// The device library is taken from beside the program only: one planted in
// the current folder (where the update files are, often a downloads folder)
// is never loaded, whatever it is called.
#include <gtest/gtest.h>

#include "harness/support/TestFiles.h"
#include "tests/app/AppUnderTest.h"

namespace {

using uidriver::BoxIcon;
using uidriver::MessageBoxWindow;

constexpr char kPlantedLibrary[] = "stand-ins\\ZumelUSB-planted\\ZumelUSB.dll";
constexpr char kLoadMarker[] = "ZumelUSB-was-loaded.txt";
// Several probe periods: a probe that took the planted library would have
// left its marker by then.
constexpr DWORD kProbesObservationMs = 2500;

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class PlantedLibrary : public ::testing::Test {
 protected:
  PlantedLibrary() : app(uidriver::CurrentFolder::kSeparateFolder) {}

  void SetUp() override {
    ASSERT_TRUE(app.Folder().AddSampleLangIni());
    ASSERT_TRUE(::CopyFileA(BinPath(kPlantedLibrary).c_str(),
                            app.Folder().InCurrentFolder(kDeviceLibraryName).c_str(), FALSE));
  }

  std::string Marker() { return app.Folder().InCurrentFolder(kLoadMarker); }

  AppUnderTest app;
};

TEST_F(PlantedLibrary, OnlyInTheCurrentFolderIsNeverLoaded) {
  ASSERT_TRUE(app.Start());
  // As if there were no library at all.
  MessageBoxWindow box = app.Process().WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.Text(), std::string(kLibraryUnloaded));
  EXPECT_EQ(box.Icon(), BoxIcon::kExclamation);
  EXPECT_FALSE(Exists(Marker()));
}

TEST_F(PlantedLibrary, TheOneBesideTheProgramIsStillFound) {
  ASSERT_TRUE(app.AddDeviceLibrary());
  ASSERT_TRUE(app.Start());
  EXPECT_FALSE(uidriver::WaitUntil([&] { return !app.Process().MessageBoxes().empty(); },
                                   kProbesObservationMs));
  EXPECT_FALSE(Exists(Marker()));
}

}  // namespace
