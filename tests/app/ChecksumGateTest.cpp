// The checksum list end to end, with a person at the dialog: a tampered,
// truncated, missing or extra file is refused with a box naming it before
// the device hears anything, and the program stays open for the next try;
// a release that matches its list goes out whole; a close during the check
// is taken at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resource.h"
#include "harness/session/ExpectBox.h"
#include "harness/session/LangTexts.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "text/LangKeys.h"
#include "update/ReleaseCheck.h"
#include "update/Sha256.h"
#include "update/UpdateStages.h"

namespace {
using uidriver::BoxIcon;

// How long the device is watched for a byte that must not come.
constexpr DWORD kQuietMs = 1000;

const Bytes kFirmware = MakeImage(5 * wire::kChunkBytes, 41);
const Bytes kImages = MakeImage(wire::kChunkBytes + 1, 42);

std::string ListLine(const Bytes& bytes, int stage) {
  std::string hex;
  Sha256().OfBytes(bytes.data(), bytes.size(), hex);
  return hex + "  " + kUpdateStages[stage].fileName + "\n";
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Tampered(Bytes image) {
  image[image.size() / 2] ^= 0x01;
  return image;
}

const std::string kReleaseList = ListLine(kFirmware, kFirstStage) + ListLine(kImages, kSecondStage);

struct DialogCase {
  const char* name;
  // The folder's file for each stage; empty: none.
  std::vector<Bytes> files;
  const char* key;
  int namedStage;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class ChecksumGate : public testing::TestWithParam<DialogCase> {};

TEST_P(ChecksumGate, RefusesTheReleaseWithABoxBeforeTheDeviceHearsAnything) {
  const DialogCase& c = GetParam();
  UpdateSession session;
  for (size_t stage = 0; stage < c.files.size(); ++stage) {
    if (!c.files[stage].empty()) session.AddStageFile(static_cast<int>(stage), c.files[stage]);
  }
  session.AddFile(kChecksumListName, AsBytes(kReleaseList));
  ASSERT_TRUE(session.Start());

  ASSERT_TRUE(session.ClickUpdate());
  ExpectBox(session.app, SampleText(c.key) + "\n" + kUpdateStages[c.namedStage].fileName,
            BoxIcon::kExclamation);
  EXPECT_FALSE(session.device.WaitForTotalBytes(1, kQuietMs));
  EXPECT_TRUE(session.device.Bytes().empty());
  EXPECT_TRUE(session.app.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Releases, ChecksumGate,
    testing::Values(
        DialogCase{"Tampered", {Tampered(kFirmware), kImages}, lang::kChecksumDiffers, kFirstStage},
        DialogCase{"Truncated",
                   {kFirmware, Truncated(kImages, kImages.size() - 1)},
                   lang::kChecksumDiffers,
                   kSecondStage},
        DialogCase{"Missing", {kFirmware}, lang::kChecksumListedAbsent, kSecondStage},
        DialogCase{"Extra",
                   {kFirmware, kImages, {}, MakeImage(100, 43)},
                   lang::kChecksumNotListed,
                   kLastStage}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// Two files and the list they match.
bool StartWithMatchingRelease(UpdateSession& session) {
  session.AddStageFile(kFirstStage, kFirmware);
  session.AddStageFile(kSecondStage, kImages);
  session.AddFile(kChecksumListName, AsBytes(kReleaseList));
  return session.Start();
}

TEST(ChecksumGate, AReleaseThatMatchesItsListGoesOutWhole) {
  UpdateSession session;
  ASSERT_TRUE(StartWithMatchingRelease(session));

  const Bytes expected =
      Concat({wire::Request(), wire::OnTheWire(kFirmware), wire::OnTheWire(kImages)});
  ASSERT_TRUE(session.RunUpdateUntil(expected.size()));
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kUpdateComplete)));
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_FALSE(bool(session.app.FindMessageBox()));
}

// The release is checked while the dialog's messages are dispatched: a
// close that comes during the check ends the run there, before the
// identification request, and the program closes.
TEST(ChecksumGate, ACloseDuringTheCheckEndsTheRunBeforeTheDeviceHearsAnything) {
  UpdateSession session;
  ASSERT_TRUE(StartWithMatchingRelease(session));

  // Both posted at once: the close waits in the queue behind the click, and
  // the first loop to take it is the one that runs during the check.
  ASSERT_TRUE(session.ClickUpdate());
  ASSERT_TRUE(session.dialog.Click(IDCANCEL));
  EXPECT_TRUE(session.dialog.WaitUntilClosed());
  EXPECT_TRUE(session.device.Bytes().empty());
  EXPECT_FALSE(bool(session.app.FindMessageBox()));
}

}  // namespace
