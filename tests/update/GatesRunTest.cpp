// The gates before the first byte, in a whole run against an emulated
// device: a release that differs from its checksum list, and a PC on a low
// battery whose user says No, end the run before the device hears anything,
// not even the identification request; a file changed after its check ends
// the run before that image's start command.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/fakes/EmulatedSurroundings.h"
#include "harness/fakes/FakeDialog.h"
#include "harness/session/WireReference.h"
#include "tests/update/StandInRunState.h"
#include "text/LangKeys.h"
#include "update/ReleaseCheck.h"
#include "update/Sha256.h"
#include "update/UpdateRun.h"

namespace {
// The identification request the run sends before anything else; every expected device stream in
// these tests begins with it.
const Bytes kRequest = wire::Request();
constexpr size_t kChunkSize = wire::kChunkBytes;
// How long the device is watched for a byte that must not come.
constexpr DWORD kQuietMs = 300;

// Whole chunks in each image and a different seed for each, so the two files, their digests and
// their list lines all differ.
const Bytes kFirmware = MakeImage(3 * kChunkSize, 31);
const Bytes kImages = MakeImage(2 * kChunkSize, 32);
// The names come from the stage table, so stage 0 is the firmware and stage 1 the images; stage
// 2's file is one the release list never names.
const char* const kFirmwareName = kUpdateStages[0].fileName;
const char* const kImagesName = kUpdateStages[1].fileName;
const char* const kPcmName = kUpdateStages[2].fileName;

std::string DigestOf(const Bytes& bytes) {
  std::string hex;
  Sha256().OfBytes(bytes.data(), bytes.size(), hex);
  return hex;
}

// One checksum list line: the hex digest, two spaces, the file name and a newline; the run matches
// listed names against the update files.
std::string ListLine(const Bytes& bytes, const char* name) {
  return DigestOf(bytes) + "  " + name + "\n";
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The same size and header, one payload byte changed.
Bytes Tampered(Bytes image) {
  // Flipping the last payload byte keeps the size and header, so only the digest can tell the file
  // from the original.
  image.back() ^= 0xFF;
  return image;
}

// Names only the firmware and the images, so a third update file in the folder is one the list
// does not know.
const std::string kReleaseList =
    ListLine(kFirmware, kFirmwareName) + ListLine(kImages, kImagesName);

class GatesRun : public testing::Test, protected StandInRunState {
 protected:
  // dialog is declared before run, so it is built when run's constructor takes it; Refs() comes
  // from the base, which is built before both.
  GatesRun() : run(dialog, Refs()) {}
  // Each test needs the emulated device and folder running; a failed start stops the test before
  // the run.
  void SetUp() override { ASSERT_TRUE(surroundings.Start()); }

  bool AddList(const std::string& text) {
    return surroundings.AddFile(kChecksumListName, AsBytes(text));
  }
  // Nothing reached the device, not even the identification request.
  void ExpectTheDeviceHeardNothing() {
    // Waits the quiet time for a single byte, then checks the record as well, so even an early
    // identification request is caught.
    EXPECT_FALSE(surroundings.device().WaitForTotalBytes(1, kQuietMs));
    EXPECT_TRUE(surroundings.device().Bytes().empty());
  }
  // The path the refusal box names when the fault lies with the list itself.
  std::string ListPath() const { return UpdateFilePath(surroundings.Folder(), kChecksumListName); }

  EmulatedSurroundings surroundings;
  FakeDialog dialog;
  UpdateRun run;
};

struct RefusedRelease {
  const char* name;
  std::vector<std::pair<const char*, Bytes>> files;
  std::optional<std::string> list;
  // Copied into dialog.checksums.required before the run; only the case without a list sets it.
  bool required;
  const char* key;
  // What the box names after its text; "@list" is the list's path, "@list:N"
  // with its line.
  std::string subject;
};

void PrintTo(const RefusedRelease& c, std::ostream* out) { *out << c.name; }

class RefusedBeforeTheFirstByte : public GatesRun,
                                  public testing::WithParamInterface<RefusedRelease> {};

TEST_P(RefusedBeforeTheFirstByte, WithABoxNamingTheFileAndNothingSent) {
  const RefusedRelease& c = GetParam();
  dialog.checksums.required = c.required;
  for (const auto& file : c.files) ASSERT_TRUE(surroundings.AddFile(file.first, file.second));
  if (c.list) {
    ASSERT_TRUE(AddList(*c.list));
  }
  run.Run();
  // "@list" is five characters: "@list" becomes the list's path, and "@list:2" becomes that path
  // followed by ":2", the line holding "oops".
  const std::string subject =
      c.subject.rfind("@list", 0) == 0 ? ListPath() + c.subject.substr(5) : c.subject;
  const std::vector<ShownBox> boxes = dialog.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // One OK box whose first line is the key's text and whose second names the file or list line.
  EXPECT_EQ(boxes[0].text, Keyed(c.key) + "\n" + subject);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
  ExpectTheDeviceHeardNothing();
}

// Tampered and Truncated differ from their list lines, Missing lacks a listed file, Extra brings
// the unlisted stage 2 file, BadLine has an unreadable second line, and the last requires a list
// that is absent.
INSTANTIATE_TEST_SUITE_P(
    Releases, RefusedBeforeTheFirstByte,
    testing::Values(RefusedRelease{"Tampered",
                                   {{kFirmwareName, Tampered(kFirmware)}, {kImagesName, kImages}},
                                   kReleaseList,
                                   false,
                                   lang::kChecksumDiffers,
                                   kFirmwareName},
                    RefusedRelease{"Truncated",
                                   {{kFirmwareName, kFirmware},
                                    {kImagesName, Truncated(kImages, kImages.size() - 1)}},
                                   kReleaseList,
                                   false,
                                   lang::kChecksumDiffers,
                                   kImagesName},
                    RefusedRelease{"Missing",
                                   {{kFirmwareName, kFirmware}},
                                   kReleaseList,
                                   false,
                                   lang::kChecksumListedAbsent,
                                   kImagesName},
                    RefusedRelease{"Extra",
                                   {{kFirmwareName, kFirmware},
                                    {kImagesName, kImages},
                                    {kPcmName, MakeImage(kChunkSize, 33)}},
                                   kReleaseList,
                                   false,
                                   lang::kChecksumNotListed,
                                   kPcmName},
                    RefusedRelease{"BadLine",
                                   {{kFirmwareName, kFirmware}},
                                   ListLine(kFirmware, kFirmwareName) + "oops\n",
                                   false,
                                   lang::kChecksumListUnusable,
                                   "@list:2"},
                    RefusedRelease{"RequiredAndNotThere",
                                   {{kFirmwareName, kFirmware}},
                                   std::nullopt,
                                   true,
                                   lang::kChecksumListRequired,
                                   "@list"}),
    [](const testing::TestParamInfo<RefusedRelease>& info) {
      return std::string(info.param.name);
    });

TEST_F(GatesRun, AReleaseThatMatchesItsListGoesOutWhole) {
  ASSERT_TRUE(surroundings.AddFile(kFirmwareName, kFirmware));
  ASSERT_TRUE(surroundings.AddFile(kImagesName, kImages));
  // A name the list gives a file that is no update file is passed over.
  ASSERT_TRUE(AddList(kReleaseList + ListLine(AsBytes("notes"), "README.txt")));
  run.Run();
  EXPECT_TRUE(dialog.Boxes().empty());
  EXPECT_EQ(surroundings.device().Bytes(),
            Concat({kRequest, wire::OnTheWire(kFirmware), wire::OnTheWire(kImages)}));
}

// Rewritten between the check and its stage, header and size kept: the
// image before it has gone out, its own start command never does.
TEST_F(GatesRun, AFileChangedAfterItsCheckEndsTheRunBeforeItsStartCommand) {
  ASSERT_TRUE(surroundings.AddFile(kFirmwareName, kFirmware));
  ASSERT_TRUE(surroundings.AddFile(kImagesName, kImages));
  ASSERT_TRUE(AddList(kReleaseList));
  bool rewritten = false;
  // Fires on each stage text the dialog shows; only at the first stage's status, and only once,
  // the images file is replaced by a tampered copy of the same size.
  dialog.onStageText = [&](const std::string& text) {
    if (text != Keyed(kUpdateStages[0].statusKey) || rewritten) return;
    rewritten = surroundings.AddFile(kImagesName, Tampered(kImages));
  };
  run.Run();
  // Without this the test would pass even when the hook never ran and nothing was rewritten.
  ASSERT_TRUE(rewritten);
  const std::vector<ShownBox> boxes = dialog.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Keyed(lang::kChecksumChanged) + "\n" + kImagesName);
  // One byte past the request and the firmware must never arrive, so the images stage's start
  // command was not written.
  EXPECT_FALSE(surroundings.device().WaitForTotalBytes(
      kRequest.size() + wire::OnTheWire(kFirmware).size() + 1, kQuietMs));
  EXPECT_EQ(surroundings.device().Bytes(), Concat({kRequest, wire::OnTheWire(kFirmware)}));
}

// Wine reports mains power: the battery comes through the host.
struct PowerCase {
  const char* name;
  PowerReading power;
  bool allowBattery;
  bool answerYes;
  // The question's text, "" when none is asked.
  std::string question;
  bool sent;
};

void PrintTo(const PowerCase& c, std::ostream* out) { *out << c.name; }

// kSaver differs from the high-battery case only in its third field, and that field alone brings
// the question, with the saver line added.
const PowerReading kLow{PowerReading::Source::kBattery, 15, false};
const PowerReading kSaver{PowerReading::Source::kBattery, 80, true};
// Key text, a blank line, then the level key with the percentage: 15 gives "... 15 %".
const std::string kLowQuestion =
    Keyed(lang::kBatteryQuestion) + "\n\n" + Keyed(lang::kBatteryLevel) + " 15 %";

class PowerBeforeTheFirstByte : public GatesRun, public testing::WithParamInterface<PowerCase> {};

TEST_P(PowerBeforeTheFirstByte, AsksOnALowBatteryAndSendsNothingOnNo) {
  const PowerCase& c = GetParam();
  ASSERT_TRUE(surroundings.AddFile(kFirmwareName, kFirmware));
  dialog.power = c.power;
  dialog.allowBattery = c.allowBattery;
  dialog.answerGoOn = c.answerYes;
  run.Run();
  const std::vector<ShownBox> boxes = dialog.Boxes();
  if (c.question.empty()) {
    EXPECT_TRUE(boxes.empty());
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.question);
    // Yes and No with the second button as default, so Enter answers No and nothing is sent.
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
  }
  if (c.sent) {
    EXPECT_EQ(surroundings.device().Bytes(), Concat({kRequest, wire::OnTheWire(kFirmware)}));
  } else {
    ExpectTheDeviceHeardNothing();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Power, PowerBeforeTheFirstByte,
    testing::Values(
        PowerCase{"Mains", {PowerReading::Source::kMains, 5, true}, false, false, "", true},
        PowerCase{
            "BatteryHigh", {PowerReading::Source::kBattery, 80, false}, false, false, "", true},
        PowerCase{"LowAnsweredNo", kLow, false, false, kLowQuestion, false},
        PowerCase{"LowAnsweredYes", kLow, false, true, kLowQuestion, true},
        PowerCase{"SaverAnsweredNo", kSaver, false, false,
                  Keyed(lang::kBatteryQuestion) + "\n\n" + Keyed(lang::kBatteryLevel) + " 80 %\n" +
                      Keyed(lang::kBatterySaver),
                  false},
        PowerCase{"LowAllowed", kLow, true, false, "", true},
        PowerCase{"Unknown", PowerReading(), false, false, "", true}),
    [](const testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

}  // namespace
