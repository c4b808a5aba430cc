// The update run end to end: the real program, its device library stand-in
// and an emulated device that records every byte the program writes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ProgressLook.h"
#include "app/resource.h"
#include "harness/session/ExpectBox.h"
#include "harness/session/LangTexts.h"
#include "harness/session/ProgramTexts.h"
#include "harness/session/SlowDeviceSession.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "harness/uidriver/WindowCapture.h"
#include "text/LangKeys.h"
#include "update/UpdateFile.h"
#include "update/UpdateStages.h"

namespace {
using uidriver::BoxIcon;
using wire::OnTheWire;

const Bytes kRequest = wire::Request();

// Every write after the identification request, split per write.
std::vector<size_t> WriteSizesAfterRequest(const DeviceEmulator& device) {
  std::vector<size_t> sizes = device.WriteSizes();
  if (!sizes.empty()) sizes.erase(sizes.begin());
  return sizes;
}

std::vector<size_t> Sizes(const std::vector<Bytes>& images) {
  std::vector<size_t> all;
  for (const Bytes& image : images) {
    std::vector<size_t> sizes = wire::WriteSizes(image);
    all.insert(all.end(), sizes.begin(), sizes.end());
  }
  return all;
}

}  // namespace

TEST(UpdateRun, SendsEveryFileInStageOrderByteForByte) {
  UpdateSession session;
  // A large payload, then sizes around the chunk edges: one byte over a
  // chunk, the smallest payload, exactly one chunk.
  const std::vector<Bytes> images = {MakeImage(300 * 1024 + 5, 1), MakeImage(2049, 2),
                                     MakeImage(4, 3, 0xFF), MakeImage(wire::kChunkBytes, 4)};
  ASSERT_EQ(images.size(), static_cast<size_t>(kStageCount));
  // The last stage's file first: the order the folder lists them in tells nothing.
  for (int stage = kLastStage; stage >= kFirstStage; --stage) {
    session.AddStageFile(stage, images[stage]);
  }
  ASSERT_TRUE(session.Start());

  const Bytes expected = Concat({kRequest, OnTheWire(images[0]), OnTheWire(images[1]),
                                 OnTheWire(images[2]), OnTheWire(images[3])});
  ASSERT_TRUE(session.RunUpdateUntil(expected.size()));
  ASSERT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kUpdateComplete)));
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_EQ(WriteSizesAfterRequest(session.device), Sizes(images));
  EXPECT_EQ(session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON), false);

  // The run is over: losing the device now is no failure of an update.
  session.device.Unplug();
  ASSERT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, SampleText(lang::kDeviceNotAttached)));
  EXPECT_FALSE(uidriver::WaitUntil([&] { return bool(session.app.FindMessageBox()); }, 1500));
  EXPECT_TRUE(session.app.IsRunning());
}

// The bar's far end shows the colour of a full bar's last band, a step or
// two short of the end colour, not the face that an empty bar, or one past
// its range, shows there.
bool BarEndsFull(const UpdateSession& session) {
  constexpr int kInsetPixels = 3;
  constexpr int kBandTolerance = 4;
  const uidriver::PixelImage bar = uidriver::CaptureWindow(session.dialog.Control(IDC_PROGRESS));
  if (bar.Empty()) return false;
  const std::uint32_t end = bar.Pixel(bar.Width() - kInsetPixels, kInsetPixels);
  auto matches = [&](int shift, int wanted) {
    return std::abs(static_cast<int>((end >> shift) & 0xFF) - wanted) <= kBandTolerance;
  };
  return matches(16, GetRValue(kProgressEnd)) && matches(8, GetGValue(kProgressEnd)) &&
         matches(0, GetBValue(kProgressEnd));
}

// A step of one byte for a payload of 150 bytes would take the bar to 150,
// past its end.
TEST(UpdateRun, ASmallImageEndsOnAFullBar) {
  UpdateSession session;
  const Bytes firmware = MakeImage(150, 5);
  session.AddStageFile(kFirstStage, firmware);
  ASSERT_TRUE(session.Start());

  ASSERT_TRUE(session.RunUpdateUntil(kRequest.size() + OnTheWire(firmware).size()));
  ASSERT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
  EXPECT_TRUE(uidriver::WaitUntil([&] { return BarEndsFull(session); }));
}

// The update is complete and said so; the device that got it keeps the
// button disabled, and the next one attached gets the whole update.
TEST(UpdateRun, AfterACompleteUpdateTheNextDeviceAttachedIsUpdatedWhole) {
  UpdateSession session;
  const Bytes firmware = MakeImage(3 * wire::kChunkBytes, 6);
  session.AddStageFile(kFirstStage, firmware);
  ASSERT_TRUE(session.Start());
  const Bytes once = Concat({kRequest, OnTheWire(firmware)});
  ASSERT_TRUE(session.RunUpdateUntil(once.size()));
  ASSERT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kUpdateComplete)));
  // Several probes find the same device: the button stays disabled.
  EXPECT_FALSE(uidriver::WaitUntil(
      [&] { return session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON) == true; }, 2500));

  session.device.Unplug();
  ASSERT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, SampleText(lang::kDeviceNotAttached)));
  EXPECT_EQ(session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON), false);
  session.device.Attach();
  ASSERT_TRUE(uidriver::WaitUntil(
      [&] { return session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON) == true; }));
  EXPECT_EQ(session.Text(IDC_DEVICE_STATUS), SampleText(lang::kDeviceAttached));

  ASSERT_TRUE(session.RunUpdateUntil(2 * once.size()));
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kUpdateComplete)));
  EXPECT_EQ(session.device.Bytes(), Concat({once, once}));
  EXPECT_FALSE(bool(session.app.FindMessageBox()));
}

struct HeaderCase {
  const char* name;
  Bytes firmware;      // empty: no firmware file
  Bytes pictures;      // empty: no image file
  const char* boxKey;  // nullptr: no message box
  Bytes expected;      // after the identification request
};

class HeaderChecks : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderChecks, SendOnlyWhatPassesItsHeaderCheck) {
  const HeaderCase& c = GetParam();
  UpdateSession session;
  if (!c.firmware.empty()) session.AddStageFile(kFirstStage, c.firmware);
  if (!c.pictures.empty()) session.AddStageFile(kSecondStage, c.pictures);
  ASSERT_TRUE(session.Start());

  const Bytes expected = Concat({kRequest, c.expected});
  ASSERT_TRUE(session.RunUpdateUntil(expected.size()));
  if (c.boxKey) {
    ExpectBox(session.app, SampleText(c.boxKey), BoxIcon::kExclamation);
  } else {
    ASSERT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
  }
  // Nothing more arrives after the run has ended.
  EXPECT_FALSE(session.device.WaitForTotalBytes(expected.size() + 1, 500));
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_TRUE(session.app.IsRunning());
}

const Bytes kPictureImage = MakeImage(3000, 7);

INSTANTIATE_TEST_SUITE_P(
    Files, HeaderChecks,
    testing::Values(
        HeaderCase{"OneByteShort",
                   Truncated(MakeImage(4, 5), kHeaderCheckSize - 1),
                   kPictureImage,
                   lang::kUnreadableFile,
                   {}},
        HeaderCase{
            "NoMarker", Marked(MakeImage(100, 5), 'X'), kPictureImage, lang::kNotUpdateFile, {}},
        HeaderCase{"SmallestImage", MakeImage(4, 5), {}, nullptr, OnTheWire(MakeImage(4, 5))},
        HeaderCase{"SendFlagOff", MakeImage(100, 5, 0), kPictureImage, nullptr,
                   OnTheWire(kPictureImage)},
        HeaderCase{"FirmwareMissing", {}, kPictureImage, nullptr, OnTheWire(kPictureImage)}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

struct ReplyCase {
  const char* name;
  Bytes reply;
};

class Identification : public testing::TestWithParam<ReplyCase> {};

TEST_P(Identification, AnUnidentifiedDeviceEndsTheProgramBeforeAnyImage) {
  DeviceEmulatorConfig config;
  config.reply = GetParam().reply;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, MakeImage(100, 9));
  ASSERT_TRUE(session.Start());

  ASSERT_TRUE(session.RunUpdateUntil(kRequest.size()));
  ExpectBox(session.app, kNotOurDevice, BoxIcon::kStop);
  EXPECT_EQ(session.app.WaitForExit(), 0u);
  EXPECT_EQ(session.device.Bytes(), kRequest);
}

INSTANTIATE_TEST_SUITE_P(Replies, Identification,
                         testing::Values(ReplyCase{"NoReply", {}},
                                         ReplyCase{"LowerCaseT", Bytes{'t', 'Q', 'U'}},
                                         ReplyCase{"OtherFirstByte", Bytes(10, 'X')}),
                         [](const testing::TestParamInfo<ReplyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Identification, AShortReplyBeginningWithTIdentifies) {
  DeviceEmulatorConfig config;
  config.reply = {'T'};
  UpdateSession session(config);
  const Bytes firmware = MakeImage(10, 3);
  session.AddStageFile(kFirstStage, firmware);
  ASSERT_TRUE(session.Start());
  const Bytes expected = Concat({kRequest, OnTheWire(firmware)});
  ASSERT_TRUE(session.RunUpdateUntil(expected.size()));
  EXPECT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
}

TEST(Identification, EachRunAsksTheDeviceAgain) {
  UpdateSession session;
  session.AddStageFile(kFirstStage, Truncated(MakeImage(4, 5), kHeaderCheckSize - 1));
  ASSERT_TRUE(session.Start());

  // The first run is identified, then ends at the short file without
  // starting a sender, so the button stays usable.
  ASSERT_TRUE(session.RunUpdateUntil(1));
  ExpectBox(session.app, SampleText(lang::kUnreadableFile), BoxIcon::kExclamation);

  // The device attached now does not answer: the second run must not pass
  // on the first run's reply.
  session.device.SetReply({});
  ASSERT_TRUE(session.RunUpdateUntil(2));
  ExpectBox(session.app, kNotOurDevice, BoxIcon::kStop);
  EXPECT_EQ(session.app.WaitForExit(), 0u);
}

TEST(UpdateRun, WithoutADeviceSaysItIsNotReady) {
  DeviceEmulatorConfig config;
  config.present = false;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, MakeImage(100, 1));
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, SampleText(lang::kDeviceNotAttached)));

  session.dialog.Click(IDC_UPDATE_BUTTON);
  ExpectBox(session.app, SampleText(lang::kDeviceNotReady), BoxIcon::kExclamation);
  EXPECT_EQ(session.device.TotalBytes(), 0u);
  EXPECT_EQ(session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON), true);
}

TEST(UpdateRun, ClicksDuringARunDoNotStartAnother) {
  SlowDeviceSession session(2, 40 * wire::kChunkBytes, 11);
  const Bytes& firmware = session.firmware;
  ASSERT_TRUE(session.Start());

  // These reach the handler from the run's own message pump, before and
  // after the sender has disabled the button.
  session.dialog.Click(IDC_UPDATE_BUTTON);
  session.dialog.Click(IDC_UPDATE_BUTTON);
  session.dialog.Click(IDC_UPDATE_BUTTON);
  const Bytes expected = Concat({kRequest, OnTheWire(firmware)});
  ASSERT_TRUE(session.device.WaitForTotalBytes(expected.size(), kRunTimeoutMs));
  ASSERT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
  EXPECT_FALSE(session.device.WaitForTotalBytes(expected.size() + 1, 1000));
  EXPECT_EQ(session.device.Bytes(), expected);
}

TEST(UpdateRun, ClosingDuringATransferFinishesTheImageFirst) {
  SlowDeviceSession session(2, 60 * wire::kChunkBytes, 12);
  const Bytes& firmware = session.firmware;
  session.AddStageFile(kSecondStage, MakeImage(wire::kChunkBytes, 13));
  ASSERT_TRUE(session.Start());

  session.dialog.Click(IDC_UPDATE_BUTTON);
  ASSERT_TRUE(session.device.WaitForTotalBytes(
      kRequest.size() + wire::kStartCommandBytes + wire::kChunkBytes, kRunTimeoutMs));
  session.dialog.Click(IDCANCEL);
  EXPECT_EQ(session.app.WaitForExit(kRunTimeoutMs), 0u);
  // The image in flight went out whole; the next stage never began.
  EXPECT_EQ(session.device.Bytes(), Concat({kRequest, OnTheWire(firmware)}));
}

TEST(UpdateRun, WithNoUpdateFileEveryStageIsSkippedAndTheStageLineNamesTheFolder) {
  UpdateSession session;
  // A "%s" in the folder's name would show what a format made of it.
  const std::string folder = session.folder.InCurrentFolder("100% %s");
  ASSERT_TRUE(MakeFolder(folder));
  StartHow how;
  how.currentFolder = folder;
  ASSERT_TRUE(session.Start(how));
  ASSERT_TRUE(session.RunUpdateUntil(kRequest.size()));
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kNoUpdateFile) + "\n" + folder))
      << session.Text(IDC_STAGE_TEXT).value_or("(none)");
  EXPECT_FALSE(uidriver::WaitUntil([&] { return bool(session.app.FindMessageBox()); }, 1500));
  EXPECT_EQ(session.Text(IDC_RESULT_TEXT), std::string());
  EXPECT_EQ(session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON), true);

  // The run went through every stage and is over: losing the device now is
  // no failed update.
  session.device.Unplug();
  ASSERT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, SampleText(lang::kDeviceNotAttached)));
  EXPECT_FALSE(uidriver::WaitUntil([&] { return bool(session.app.FindMessageBox()); }, 1500));
  EXPECT_TRUE(session.app.IsRunning());
}

TEST(UpdateRun, ALibraryWithoutPipesSaysItIsMissing) {
  UpdateSession session;
  // This library finds the device but cannot open its pipes.
  ASSERT_TRUE(
      CopyInto(BinPath(std::string("stand-ins\\ZumelUSB-no-open_file\\") + kDeviceLibraryName),
               session.folder.ProgramFolder(), kDeviceLibraryName));
  session.AddStageFile(kFirstStage, MakeImage(100, 1));
  ASSERT_TRUE(session.Start());

  session.dialog.Click(IDC_UPDATE_BUTTON);
  ExpectBox(session.app, SampleText(lang::kLibraryMissing), BoxIcon::kExclamation);
  EXPECT_EQ(session.device.TotalBytes(), 0u);
  EXPECT_TRUE(session.app.IsRunning());
}

TEST(UpdateRun, AFileOf4GiBOrMoreIsRefusedNotSentByItsLowBits) {
  UpdateSession session;
  // Sparse: 4 GiB and 2000 bytes, of which only the header is written.
  const std::string path = session.StageFilePath(kFirstStage);
  ASSERT_TRUE(WriteBytes(path, MakeImage(4, 41)));
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = (1LL << 32) + 2000;
  ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
  ASSERT_TRUE(::SetEndOfFile(file));
  ::CloseHandle(file);
  ASSERT_TRUE(session.Start());

  ASSERT_TRUE(session.RunUpdateUntil(kRequest.size()));
  ExpectBox(session.app, SampleText(lang::kUnreadableFile), BoxIcon::kExclamation);
  EXPECT_EQ(session.Text(IDC_STAGE_TEXT), SampleText(kUpdateStages[kFirstStage].statusKey));
  EXPECT_EQ(session.device.Bytes(), kRequest);
}

namespace {
// What the dialog answers when the session is asked to end; -1 without an
// answer.
LRESULT AnswerToSessionEnd(const UpdateSession& session) {
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(session.dialog.Handle(), WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG,
                             uidriver::kDefaultTimeoutMs, &answer)) {
    return -1;
  }
  return static_cast<LRESULT>(answer);
}
}  // namespace

// A log-off or restart asked for while an image is on its way is refused, and
// the image still goes out whole; before and after, the session may end.
TEST(UpdateRun, TheSessionMayNotEndWhileAnImageIsOnItsWay) {
  SlowDeviceSession session(1, 300 * wire::kChunkBytes, 51);
  const Bytes& firmware = session.firmware;
  ASSERT_TRUE(session.Start());
  EXPECT_EQ(AnswerToSessionEnd(session), TRUE);

  ASSERT_TRUE(session.ClickUpdate());
  ASSERT_TRUE(session.device.WaitForTotalBytes(
      kRequest.size() + wire::kStartCommandBytes + wire::kChunkBytes, kRunTimeoutMs));
  EXPECT_EQ(AnswerToSessionEnd(session), FALSE);

  const Bytes expected = Concat({kRequest, OnTheWire(firmware)});
  ASSERT_TRUE(session.device.WaitForTotalBytes(expected.size(), kRunTimeoutMs));
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_TRUE(uidriver::WaitUntil([&] { return AnswerToSessionEnd(session) == TRUE; }));
  EXPECT_TRUE(session.app.IsRunning());
}
