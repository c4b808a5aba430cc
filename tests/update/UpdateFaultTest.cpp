// A device that takes its time over a start command is waited for, and a
// close meanwhile ends the program at once; a device that pauses inside a
// chunk gets the rest of it; a device that stops taking data or whose pipe
// breaks must not leave the run waiting for good, nor see anything written
// twice, nor be told its image was sent, and the update can be tried again;
// a reply is waited for by the clock and must be this run's.
// These cases keep the program's real limits.
#include <gtest/gtest.h>

#include "app/resource.h"
#include "harness/session/ExpectBox.h"
#include "harness/session/LangTexts.h"
#include "harness/session/ProgramTexts.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "text/LangKeys.h"
#include "update/ImageSender.h"

namespace {
const Bytes kRequest = wire::Request();
// Longer than any limit a transfer was ever given: the device may first
// erase its memory.
constexpr DWORD kStartDelayMs = 15000;
// Longer than any test runs.
constexpr DWORD kHeldForGoodMs = 600000;
// The stage's open of the device's pipe: the identification was the first.
constexpr unsigned kStageOpen = 2;
// Long enough for the stage's sender to be offering its start command.
constexpr DWORD kOfferingMs = 500;
// Far below any transfer limit: a close that waited for one misses it.
constexpr DWORD kCloseBoundMs = 5000;
// A stall twice the chunk's limit, so the stage fails before the device
// reads again.
constexpr DWORD kStallMs = 2 * kChunkGiveUpMs;
// GetTickCount64 here and in the program may differ by a tick.
constexpr DWORD kTickSlackMs = 100;
// A device that takes the first packets of a chunk, then erases a flash page.
constexpr size_t kTakenBeforeHold = 512;
constexpr DWORD kHoldMs = 3000;
// Later than a counted wait of a quarter second ever lasted.
constexpr DWORD kLateReplyMs = 1500;
}  // namespace

TEST(UpdateFaults, ADeviceThatTakesItsTimeOverTheStartCommandIsWaitedFor) {
  DeviceEmulatorConfig config;
  config.startDelayMs = kStartDelayMs;
  UpdateSession session(config);
  const Bytes firmware = MakeImage(20 * wire::kChunkBytes, 33);
  session.AddStageFile(kFirstStage, firmware);
  ASSERT_TRUE(session.Start());

  session.ClickUpdate();
  const Bytes expected = Concat({kRequest, wire::OnTheWire(firmware)});
  bool boxSeen = false;
  ASSERT_TRUE(uidriver::WaitUntil(
      [&] {
        boxSeen = boxSeen || bool(session.app.FindMessageBox());
        return session.device.TotalBytes() >= expected.size();
      },
      kRunTimeoutMs));
  EXPECT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
  EXPECT_FALSE(boxSeen);
  EXPECT_EQ(session.device.Bytes(), expected);
}

TEST(UpdateFaults, ClosingWhileTheDeviceHoldsTheStartCommandEndsAtOnceWithNothingOfTheImage) {
  DeviceEmulatorConfig config;
  config.startDelayMs = kHeldForGoodMs;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, MakeImage(4 * wire::kChunkBytes, 34));
  session.AddStageFile(kSecondStage, MakeImage(wire::kChunkBytes, 35));
  ASSERT_TRUE(session.Start());

  session.ClickUpdate();
  ASSERT_TRUE(session.device.WaitForOpenCount(DevicePipe::kOut, kStageOpen, kRunTimeoutMs));
  ::Sleep(kOfferingMs);
  session.dialog.Click(IDCANCEL);
  // A box would hold the program until answered.
  EXPECT_EQ(session.app.WaitForExit(kCloseBoundMs), std::optional<DWORD>(0));
  EXPECT_EQ(session.device.Bytes(), kRequest);
  EXPECT_EQ(session.device.OpenCount(DevicePipe::kOut), kStageOpen);
}

// The run's own message loop hands the dialog its keys, as the dialog's loop
// does: Escape closes while the device holds the start command.
TEST(UpdateFaults, EscapeDuringARunReachesTheDialog) {
  DeviceEmulatorConfig config;
  config.startDelayMs = kHeldForGoodMs;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, MakeImage(4 * wire::kChunkBytes, 40));
  ASSERT_TRUE(session.Start());

  session.ClickUpdate();
  ASSERT_TRUE(session.device.WaitForOpenCount(DevicePipe::kOut, kStageOpen, kRunTimeoutMs));
  ::Sleep(kOfferingMs);
  ASSERT_TRUE(session.dialog.PressEscape());
  EXPECT_EQ(session.app.WaitForExit(kCloseBoundMs), std::optional<DWORD>(0));
  EXPECT_EQ(session.device.Bytes(), kRequest);
}

TEST(UpdateFaults, AStalledDeviceFailsTheStageAndTheUpdateCanBeTriedAgain) {
  // Larger than the pipe's buffer, so writes pend once the device stops reading.
  const Bytes firmware = MakeImage(200 * wire::kChunkBytes, 31);
  const Bytes pictures = MakeImage(wire::kChunkBytes, 32);
  const Bytes everything = Concat({kRequest, wire::OnTheWire(firmware), wire::OnTheWire(pictures)});
  // Stalls in the middle of the payload.
  const size_t taken = kRequest.size() + wire::kStartCommandBytes + 5 * wire::kChunkBytes;
  DeviceEmulatorConfig config;
  config.stallAfterBytes = taken;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, firmware);
  session.AddStageFile(kSecondStage, pictures);
  ASSERT_TRUE(session.Start());

  session.ClickUpdate();
  ASSERT_TRUE(session.device.WaitForTotalBytes(taken, kRunTimeoutMs));
  const ULONGLONG stalledAt = ::GetTickCount64();
  uidriver::MessageBoxWindow box = session.app.WaitForMessageBox(kRunTimeoutMs);
  ASSERT_TRUE(box);
  // The chunk in flight had its whole time.
  EXPECT_GE(::GetTickCount64() - stalledAt, kChunkGiveUpMs - kTickSlackMs);
  EXPECT_EQ(box.Text(), std::string(kDownloadFailed));
  EXPECT_EQ(box.Icon(), uidriver::BoxIcon::kStop);
  EXPECT_NE(session.Text(IDC_RESULT_TEXT), SampleText(lang::kImageSent));
  box.PressOk();
  EXPECT_TRUE(box.WaitUntilClosed(uidriver::kDefaultTimeoutMs));
  EXPECT_TRUE(uidriver::WaitUntil(
      [&] { return session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON) == true; }));

  // The device reads again: what arrived is a prefix of the image, nothing
  // given up reaches it, and the next stage never started.
  const ULONGLONG resumeAt = stalledAt + kStallMs;
  const ULONGLONG now = ::GetTickCount64();
  if (now < resumeAt) ::Sleep(static_cast<DWORD>(resumeAt - now));
  session.device.Resume();
  ASSERT_TRUE(
      session.device.WaitForConnectedCount(DevicePipe::kOut, 0, uidriver::kDefaultTimeoutMs));
  EXPECT_EQ(session.device.Bytes(), Truncated(everything, taken));
  EXPECT_TRUE(session.app.IsRunning());

  // Tried again: identified anew, every image from the first, whole.
  session.ClickUpdate();
  const Bytes expected = Concat({Truncated(everything, taken), everything});
  ASSERT_TRUE(session.device.WaitForTotalBytes(expected.size(), kRunTimeoutMs));
  EXPECT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
  EXPECT_TRUE(session.WaitForText(IDC_STAGE_TEXT, SampleText(lang::kUpdateComplete)));
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_FALSE(bool(session.app.FindMessageBox()));
}

TEST(UpdateFaults, ADevicePausingInsideAChunkGetsTheImageWholeAndNoByteTwice) {
  const Bytes firmware = MakeImage(8 * wire::kChunkBytes, 36);
  DeviceEmulatorConfig config;
  // Inside the third payload chunk.
  config.holdAfterBytes =
      kRequest.size() + wire::kStartCommandBytes + 2 * wire::kChunkBytes + kTakenBeforeHold;
  config.holdMs = kHoldMs;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, firmware);
  ASSERT_TRUE(session.Start());

  const Bytes expected = Concat({kRequest, wire::OnTheWire(firmware)});
  ASSERT_TRUE(session.RunUpdateUntil(expected.size()));
  EXPECT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
  EXPECT_FALSE(session.device.WaitForTotalBytes(expected.size() + 1, kOfferingMs));
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_FALSE(bool(session.app.FindMessageBox()));
}

// The pipe breaks while the device still answers its presence probe: a
// write that fails at once is no busy device to wait for.
TEST(UpdateFaults, ABrokenStagePipeGivesTheFailureBoxWithinSecondsAndTheButtonBack) {
  DeviceEmulatorConfig config;
  config.breakPipe00Open = kStageOpen;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, MakeImage(4 * wire::kChunkBytes, 37));
  ASSERT_TRUE(session.Start());

  session.ClickUpdate();
  ExpectBox(session.app, kDownloadFailed, uidriver::BoxIcon::kStop, kCloseBoundMs);
  EXPECT_TRUE(uidriver::WaitUntil(
      [&] { return session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON) == true; }));
  EXPECT_NE(session.Text(IDC_RESULT_TEXT), SampleText(lang::kImageSent));
  EXPECT_EQ(session.device.Bytes(), kRequest);
  EXPECT_TRUE(session.app.IsRunning());
}

TEST(UpdateFaults, AReplyThatComesLateStillIdentifiesTheDevice) {
  DeviceEmulatorConfig config;
  config.replyDelayMs = kLateReplyMs;
  UpdateSession session(config);
  const Bytes firmware = MakeImage(wire::kChunkBytes, 38);
  session.AddStageFile(kFirstStage, firmware);
  ASSERT_TRUE(session.Start());

  const Bytes expected = Concat({kRequest, wire::OnTheWire(firmware)});
  ASSERT_TRUE(session.RunUpdateUntil(expected.size()));
  EXPECT_TRUE(session.WaitForText(IDC_RESULT_TEXT, SampleText(lang::kImageSent)));
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_FALSE(bool(session.app.FindMessageBox()));
}

// The first run's reply was a 'T'; the second run's device answers with an
// empty read, which must not pass for it.
TEST(UpdateFaults, AnEmptyReplyOnARunTriedAgainIsNoIdentification) {
  DeviceEmulatorConfig config;
  config.breakPipe00Open = kStageOpen;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, MakeImage(wire::kChunkBytes, 39));
  ASSERT_TRUE(session.Start());
  session.ClickUpdate();
  ExpectBox(session.app, kDownloadFailed, uidriver::BoxIcon::kStop);
  ASSERT_TRUE(uidriver::WaitUntil(
      [&] { return session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON) == true; }));

  session.device.SetEmptyReply();
  session.ClickUpdate();
  ExpectBox(session.app, kNotOurDevice, uidriver::BoxIcon::kStop);
  EXPECT_EQ(session.app.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(session.device.Bytes(), Concat({kRequest, kRequest}));
}
