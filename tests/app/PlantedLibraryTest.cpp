// The device library is taken from beside the program only: one planted in
// the current folder (where the update files are, often a downloads folder)
// is never loaded, whatever it is called.
#include <gtest/gtest.h>

#include "harness/session/ProgramSession.h"
#include "harness/session/ProgramTexts.h"
#include "harness/support/TestFiles.h"

namespace {

using uidriver::BoxIcon;
using uidriver::MessageBoxWindow;

constexpr char kPlantedLibrary[] = "stand-ins\\ZumelUSB-planted\\ZumelUSB.dll";
constexpr char kLoadMarker[] = "ZumelUSB-was-loaded.txt";
// Several probe periods: a probe that took the planted library would have
// left its marker by then.
constexpr DWORD kProbesObservationMs = 2500;

class PlantedLibrary : public ::testing::Test {
 protected:
  PlantedLibrary() : session(uidriver::CurrentFolder::kSeparateFolder) {}

  void SetUp() override {
    ASSERT_TRUE(session.folder.AddSampleLangIni());
    ASSERT_TRUE(::CopyFileA(BinPath(kPlantedLibrary).c_str(),
                            session.folder.InCurrentFolder(kDeviceLibraryName).c_str(), FALSE));
  }

  std::string Marker() { return session.folder.InCurrentFolder(kLoadMarker); }

  ProgramSession session;
};

TEST_F(PlantedLibrary, OnlyInTheCurrentFolderIsNeverLoaded) {
  ASSERT_TRUE(session.Start()) << session.FailedStep();
  // As if there were no library at all.
  MessageBoxWindow box = session.app.WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.Text(), std::string(kLibraryUnloaded));
  EXPECT_EQ(box.Icon(), BoxIcon::kExclamation);
  EXPECT_FALSE(FileExists(Marker()));
}

TEST_F(PlantedLibrary, TheOneBesideTheProgramIsStillFound) {
  ASSERT_TRUE(session.folder.AddDeviceLibrary());
  ASSERT_TRUE(session.Start()) << session.FailedStep();
  EXPECT_FALSE(uidriver::WaitUntil([&] { return !session.app.MessageBoxes().empty(); },
                                   kProbesObservationMs));
  EXPECT_FALSE(FileExists(Marker()));
}

}  // namespace
