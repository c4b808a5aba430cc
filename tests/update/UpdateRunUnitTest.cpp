// The update run's own rules, with a stand-in dialog and an emulated device
// in the test's process: one run at a time, a close during a send deferred
// to the end of the image unless none of it has gone out, a device slow to
// take a start command or pausing inside a chunk waited for and never sent a
// byte twice, a broken pipe failing the stage at once, a failed run tried
// again, the reply taken from this run only and waited for by the clock,
// only the file that was checked sent, the timer given back before a fatal
// exit, and what the presence watch learns from the run (m_bUpdating).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/UniqueResource.h"
#include "device/PipeCalls.h"
#include "device/PresenceTimer.h"
#include "files/Utf8Path.h"
#include "harness/fakes/EmulatedSurroundings.h"
#include "harness/fakes/FakeDialog.h"
#include "harness/session/WireReference.h"
#include "tests/update/ScopedSenderSetup.h"
#include "tests/update/StandInRunState.h"
#include "text/LangKeys.h"
#include "update/RunObserver.h"
#include "update/SharedState.h"
#include "update/UpdateRun.h"

namespace {
const Bytes kRequest = wire::Request();
constexpr size_t kChunkSize = wire::kChunkBytes;
constexpr size_t kStartCommandSize = wire::kStartCommandBytes;
// Each read of the device waits this long, so that a send lasts long
// enough for a message posted at its start to be dispatched before its end.
constexpr DWORD kSlowReadMs = 2;
// A payload chunk's limit for these tests: a stalled device fails its stage
// quickly.
constexpr DWORD kShortGiveUpMs = 500;
// A start command the device holds longer than any test runs.
constexpr DWORD kHeldForGoodMs = 600000;
// Bounds on waits for the device; only a fault reaches them.
constexpr DWORD kDeviceWaitMs = 10000;
// How long the device is watched for a write that must not come.
constexpr DWORD kQuietMs = 300;
// A device that takes the first packets of a chunk and then erases a flash
// page: longer than any poll budget a write was ever given, far below the
// chunk's limit.
constexpr size_t kTakenBeforeHold = 512;
constexpr DWORD kHoldMs = 3000;
// A reply that comes well after a counted wait of a quarter second, within
// the run's limit.
constexpr DWORD kLateReplyMs = 1500;

// The ends the run records, which its exit code under /auto and its log
// line are read from.
class EndRecorder : public RunObserver {
 public:
  void RunEnded(RunEnd end) override { ends.push_back(end); }
  std::vector<RunEnd> ends;
};

// The run recorded `end` as its one end, whose code under /auto is
// `exitCode` (spelled out, as scripts read it).
testing::AssertionResult RecordedEnd(const EndRecorder& recorder, RunEnd end, int exitCode) {
  if (recorder.ends.size() != 1 || recorder.ends[0] != end) {
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "expected the one end \"" << EndRowOf(end).logWords << "\", recorded:";
    for (RunEnd recorded : recorder.ends) failure << " \"" << EndRowOf(recorded).logWords << "\"";
    return failure;
  }
  const int recordedCode = static_cast<int>(EndRowOf(end).exitCode);
  if (recordedCode != exitCode) {
    return testing::AssertionFailure()
           << "\"" << EndRowOf(end).logWords << "\" ends with exit code " << recordedCode
           << ", not " << exitCode;
  }
  return testing::AssertionSuccess();
}

class RunWithFakeDialog : public testing::Test, protected StandInRunState {
 protected:
  RunWithFakeDialog() : run(dialog, Refs(), recorder) {}

  void SetUp() override { ASSERT_TRUE(surroundings.Start()); }

  EmulatedSurroundings surroundings;
  FakeDialog dialog;
  EndRecorder recorder;
  UpdateRun run;

  // Runs `call` on the run's thread once the device has received `bytes`
  // in all, from a helper thread that ends with the test.
  void CallOnceReceived(size_t bytes, std::function<void()> call) {
    m_caller = std::thread([this, bytes, call] {
      if (surroundings.device().WaitForTotalBytes(bytes, kDeviceWaitMs)) dialog.PostCall(call);
    });
  }

  // The run showed one box: its stage's transfer failed.
  void ExpectTheFailureBoxAlone() const {
    const std::vector<ShownBox> boxes = dialog.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Keyed(lang::kBoxDownloadFailed));
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONSTOP));
  }

  void TearDown() override {
    if (m_caller.joinable()) m_caller.join();
  }

 private:
  std::thread m_caller;
};

using UpdateRunPhases = RunWithFakeDialog;

TEST_F(UpdateRunPhases, AClickWhileABoxOfTheRunIsOpenStartsNothing) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName,
                                   Truncated(MakeImage(4, 5), kHeaderCheckSize - 1)));
  dialog.onBox = [&] {
    if (dialog.Boxes().size() == 1) run.Run();
  };
  run.Run();
  ASSERT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(dialog.Boxes()[0].text, Keyed(lang::kUnreadableFile));
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
}

TEST_F(UpdateRunPhases, AClickWhileAnImageIsSentStartsNothing) {
  const Bytes firmware = MakeImage(40 * kChunkSize, 11);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  surroundings.device().SetReadDelay(kSlowReadMs);
  bool clicked = false;
  dialog.onSenderStart = [&] {
    dialog.PostCall([&] {
      run.Run();
      clicked = true;
    });
  };
  run.Run();
  // Nothing dispatches the click once the run is over.
  EXPECT_TRUE(clicked);
  EXPECT_EQ(surroundings.device().Bytes(), Concat({kRequest, wire::OnTheWire(firmware)}));
  EXPECT_TRUE(dialog.Boxes().empty());
}

TEST_F(UpdateRunPhases, ACloseWhileAnImageIsSentEndsTheDialogOnceTheImageIsWhole) {
  const Bytes firmware = MakeImage(60 * kChunkSize, 12);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[1].fileName, MakeImage(kChunkSize, 13)));
  surroundings.device().SetReadDelay(kSlowReadMs);
  bool deferred = false;
  int closesAtRequest = -1;
  // The image is on its way: the device has its start command and a chunk.
  CallOnceReceived(kRequest.size() + kStartCommandSize + kChunkSize, [&] {
    deferred = run.DeferClose();
    closesAtRequest = dialog.CloseCount();
  });
  run.Run();
  EXPECT_TRUE(deferred);
  EXPECT_EQ(closesAtRequest, 0);
  EXPECT_EQ(dialog.CloseCount(), 1);
  // The image in flight went out whole; the next stage never began.
  EXPECT_EQ(surroundings.device().Bytes(), Concat({kRequest, wire::OnTheWire(firmware)}));
  EXPECT_EQ(dialog.LastStageText(), Keyed(kUpdateStages[0].statusKey));
  EXPECT_TRUE(dialog.Boxes().empty());
}

TEST_F(UpdateRunPhases, ACloseWhileAStageFailsEndsTheDialogAfterTheFailureBox) {
  ScopedSenderSetup shortLimit({nullptr, kShortGiveUpMs});
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(10 * kChunkSize, 14)));
  // The device takes the request, the start command and one chunk, then
  // nothing more: the stage fails once its chunk's time is up.
  const size_t taken = kRequest.size() + kStartCommandSize + kChunkSize;
  surroundings.device().StallAfterBytes(taken);
  CallOnceReceived(taken, [&] { run.DeferClose(); });
  int closesAtBox = -1;
  dialog.onBox = [&] { closesAtBox = dialog.CloseCount(); };
  run.Run();
  ExpectTheFailureBoxAlone();
  EXPECT_EQ(closesAtBox, 0);
  EXPECT_EQ(dialog.CloseCount(), 1);
  // The dialog goes: there is no button to take clicks again.
  EXPECT_EQ(dialog.EnableCount(), 0);
}

TEST_F(UpdateRunPhases, ACloseWhileTheDeviceHoldsTheStartCommandEndsTheRunWithNothingOfTheImage) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(4 * kChunkSize, 15)));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[1].fileName, MakeImage(kChunkSize, 16)));
  surroundings.device().SetStartDelay(kHeldForGoodMs);
  bool deferred = false;
  dialog.onSenderStart = [&] { dialog.PostCall([&] { deferred = run.DeferClose(); }); };
  run.Run();
  EXPECT_TRUE(deferred);
  EXPECT_EQ(dialog.CloseCount(), 1);
  EXPECT_TRUE(dialog.Boxes().empty());
  EXPECT_EQ(dialog.EnableCount(), 0);
  EXPECT_FALSE(surroundings.device().WaitForTotalBytes(kRequest.size() + 1, kQuietMs));
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
  EXPECT_EQ(dialog.LastStageText(), Keyed(kUpdateStages[0].statusKey));
}

TEST_F(UpdateRunPhases, ADeviceSlowToTakeTheStartCommandIsWaitedForBeyondTheChunkLimit) {
  ScopedSenderSetup shortLimit({nullptr, kShortGiveUpMs});
  const Bytes firmware = MakeImage(3 * kChunkSize, 17);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  // Held over the start command's first wait, its re-issue and many chunk
  // limits.
  surroundings.device().SetStartDelay(8 * kShortGiveUpMs);
  run.Run();
  EXPECT_TRUE(dialog.Boxes().empty());
  EXPECT_EQ(surroundings.device().Bytes(), Concat({kRequest, wire::OnTheWire(firmware)}));
}

TEST_F(UpdateRunPhases, AFailedTransferLetsTheWholeUpdateBeTriedAgain) {
  ScopedSenderSetup shortLimit({nullptr, kShortGiveUpMs});
  const Bytes firmware = MakeImage(10 * kChunkSize, 18);
  const Bytes pictures = MakeImage(kChunkSize, 19);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[1].fileName, pictures));
  const Bytes everything = Concat({kRequest, wire::OnTheWire(firmware), wire::OnTheWire(pictures)});
  const size_t taken = kRequest.size() + kStartCommandSize + 2 * kChunkSize;
  surroundings.device().StallAfterBytes(taken);
  int enablesAtBox = -1;
  dialog.onBox = [&] { enablesAtBox = dialog.EnableCount(); };
  run.Run();
  ExpectTheFailureBoxAlone();
  // Enabled once the box is answered, and the program goes on.
  EXPECT_EQ(enablesAtBox, 0);
  EXPECT_EQ(dialog.EnableCount(), 1);
  EXPECT_EQ(dialog.CloseCount(), 0);
  EXPECT_EQ(dialog.ExitCount(), 0);

  // The device reads again; its open of the failed stage ends, as the host
  // has closed it, and nothing given up reaches it.
  surroundings.device().Resume();
  ASSERT_TRUE(surroundings.device().WaitForConnectedCount(DevicePipe::kOut, 0, kDeviceWaitMs));
  EXPECT_EQ(surroundings.device().Bytes(), Truncated(everything, taken));

  // The next click identifies the device anew and sends every image whole.
  run.Run();
  EXPECT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(surroundings.device().Bytes(), Concat({Truncated(everything, taken), everything}));
  EXPECT_EQ(dialog.EnableCount(), 1);
}

// The images take turns in two warm blocks: the next image is read into the
// block the image before last used, never into the one being sent (which
// would reach the device mixed); a bench keeps both for its next device.
TEST_F(UpdateRunPhases, ImagesTakeTurnsInTwoWarmBlocksThatABenchKeepsForItsNextDevice) {
  // The two largest first, so that no block has to grow.
  const size_t payloads[kStageCount] = {40 * kChunkSize, 36 * kChunkSize, 20 * kChunkSize,
                                        12 * kChunkSize + 7};
  Bytes device = kRequest;
  for (int stage = 0; stage < kStageCount; ++stage) {
    const Bytes image = MakeImage(payloads[stage], 60 + stage);
    ASSERT_TRUE(surroundings.AddFile(kUpdateStages[stage].fileName, image));
    const Bytes sent = wire::OnTheWire(image);
    device.insert(device.end(), sent.begin(), sent.end());
  }
  // Slow enough that each next image is read while the one before goes out.
  surroundings.device().SetReadDelay(kSlowReadMs);
  std::vector<const BYTE*> blocks;
  dialog.onSenderStart = [&] { blocks.push_back(g_pImage); };
  run.KeepImagesWarm();
  run.Run();
  EXPECT_EQ(surroundings.device().Bytes(), device);
  run.Run();
  EXPECT_EQ(surroundings.device().Bytes(), Concat({device, device}));
  ASSERT_EQ(blocks.size(), 2u * kStageCount);
  EXPECT_NE(blocks[0], blocks[1]);
  for (size_t image = 2; image < blocks.size(); ++image) {
    EXPECT_EQ(blocks[image], blocks[image - 2]) << "image " << image;
  }
}

// The first file is read as soon as the device is there, before any click;
// the click sends it as it is then, rewritten in between or not.
TEST_F(UpdateRunPhases, TheFirstFileReadBeforeTheClickGoesOutAsItIsAtTheClick) {
  const Bytes first = MakeImage(8 * kChunkSize, 70);
  // The same size and header: only the write time tells it apart.
  Bytes rewritten = first;
  rewritten.back() ^= 0xFF;
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, first));
  run.ReadFirstImageAhead();
  run.Run();
  const Bytes once = Concat({kRequest, wire::OnTheWire(first)});
  EXPECT_EQ(surroundings.device().Bytes(), once);

  run.ReadFirstImageAhead();
  // A later write time, whatever the file system's resolution; the file is
  // free again once its read ahead has ended.
  ::Sleep(20);
  bool written = false;
  for (int tries = 0; tries < 100 && !written; ++tries) {
    written = surroundings.AddFile(kUpdateStages[0].fileName, rewritten);
    if (!written) ::Sleep(10);
  }
  ASSERT_TRUE(written);
  run.Run();
  EXPECT_EQ(surroundings.device().Bytes(), Concat({once, kRequest, wire::OnTheWire(rewritten)}));
}

TEST_F(UpdateRunPhases, ADevicePausingInsideAChunkGetsTheRestOfItAndNoByteTwice) {
  const Bytes firmware = MakeImage(6 * kChunkSize, 23);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  // Inside the second payload chunk.
  surroundings.device().HoldAfterBytes(
      kRequest.size() + kStartCommandSize + kChunkSize + kTakenBeforeHold, kHoldMs);
  run.Run();
  EXPECT_TRUE(dialog.Boxes().empty());
  // The sender ends once its last write completed; the device records it a
  // moment later.
  const Bytes expected = Concat({kRequest, wire::OnTheWire(firmware)});
  ASSERT_TRUE(surroundings.device().WaitForTotalBytes(expected.size(), kDeviceWaitMs));
  EXPECT_EQ(surroundings.device().Bytes(), expected);
  EXPECT_EQ(dialog.EnableCount(), 0);
}

TEST_F(UpdateRunPhases, ADevicePausingInsideTheStartCommandGetsItOnce) {
  const Bytes firmware = MakeImage(2 * kChunkSize, 24);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  surroundings.device().HoldAfterBytes(kRequest.size() + kStartCommandSize / 2, kHoldMs);
  run.Run();
  EXPECT_TRUE(dialog.Boxes().empty());
  // The sender ends once its last write completed; the device records it a
  // moment later.
  const Bytes expected = Concat({kRequest, wire::OnTheWire(firmware)});
  ASSERT_TRUE(surroundings.device().WaitForTotalBytes(expected.size(), kDeviceWaitMs));
  EXPECT_EQ(surroundings.device().Bytes(), expected);
}

// The stage's pipe breaks while the device stays attached: the write fails
// at once, which is no busy device to wait for.
TEST_F(UpdateRunPhases, ABrokenStagePipeFailsTheStageAtOnceAndTheButtonComesBack) {
  constexpr unsigned kStageOpen = 2;
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(4 * kChunkSize, 25)));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[1].fileName, MakeImage(kChunkSize, 26)));
  surroundings.device().BreakOpen(DevicePipe::kOut, kStageOpen);
  run.Run();
  ExpectTheFailureBoxAlone();
  EXPECT_EQ(dialog.EnableCount(), 1);
  EXPECT_EQ(dialog.ProbeCount(), 1);
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
  EXPECT_EQ(dialog.LastStageText(), Keyed(kUpdateStages[0].statusKey));
  EXPECT_TRUE(updating);
}

// The device went between its identification and its stage's pipe, as the
// watch tells it between two probes.
TEST_F(UpdateRunPhases, ADeviceGoneWhenItsStageComesEndsTheRunAsLost) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(kChunkSize, 27)));
  dialog.onStageText = [&](const std::string&) { deviceReady = false; };
  run.Run();
  ASSERT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(dialog.Boxes()[0].text, Keyed(lang::kDeviceNotReady));
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
  EXPECT_TRUE(RecordedEnd(recorder, RunEnd::kDeviceGone, 7));
}

// A sender that stops before its image without being told to, and so sets
// neither flag, has not sent its image: the stage fails as a transfer does.
TEST_F(UpdateRunPhases, ASenderEndingWithNeitherFlagFailsTheRun) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(kChunkSize, 28)));
  dialog.onSenderStart = [] { g_bStopBeforeImage.store(1); };
  run.Run();
  dialog.onSenderStart = nullptr;
  g_bStopBeforeImage.store(0);
  ExpectTheFailureBoxAlone();
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
  EXPECT_TRUE(RecordedEnd(recorder, RunEnd::kSenderUnfinished, 6));
}

TEST_F(UpdateRunPhases, ARunEndedAtALaterStageGivesTheButtonBack) {
  const Bytes firmware = MakeImage(2 * kChunkSize, 27);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[1].fileName, Marked(MakeImage(4, 28), 'X')));
  int enablesAtBox = -1;
  dialog.onBox = [&] { enablesAtBox = dialog.EnableCount(); };
  run.Run();
  ASSERT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(dialog.Boxes()[0].text, Keyed(lang::kNotUpdateFile));
  EXPECT_EQ(enablesAtBox, 0);
  EXPECT_EQ(dialog.EnableCount(), 1);
  // The sender ends once its last write completed; the device records it a
  // moment later.
  const Bytes expected = Concat({kRequest, wire::OnTheWire(firmware)});
  ASSERT_TRUE(surroundings.device().WaitForTotalBytes(expected.size(), kDeviceWaitMs));
  EXPECT_EQ(surroundings.device().Bytes(), expected);
}

TEST_F(UpdateRunPhases, ALateReplyIdentifiesTheDevice) {
  const Bytes firmware = MakeImage(kChunkSize, 29);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  surroundings.device().SetReplyDelay(kLateReplyMs);
  run.Run();
  EXPECT_TRUE(dialog.Boxes().empty());
  EXPECT_EQ(dialog.ExitCount(), 0);
  // The sender ends once its last write completed; the device records it a
  // moment later.
  const Bytes expected = Concat({kRequest, wire::OnTheWire(firmware)});
  ASSERT_TRUE(surroundings.device().WaitForTotalBytes(expected.size(), kDeviceWaitMs));
  EXPECT_EQ(surroundings.device().Bytes(), expected);
}

// The second run's device answers with an empty read: the 'T' the first
// run received must not stand in for it.
TEST_F(UpdateRunPhases, AnEmptyReplyOnARunTriedAgainIsNoIdentification) {
  ScopedSenderSetup shortLimit({nullptr, kShortGiveUpMs});
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(4 * kChunkSize, 30)));
  surroundings.device().StallAfterBytes(kRequest.size() + kStartCommandSize);
  run.Run();
  ExpectTheFailureBoxAlone();
  ASSERT_EQ(dialog.EnableCount(), 1);

  surroundings.device().Resume();
  ASSERT_TRUE(surroundings.device().WaitForConnectedCount(DevicePipe::kOut, 0, kDeviceWaitMs));
  surroundings.device().SetEmptyReply();
  run.Run();
  const std::vector<ShownBox> boxes = dialog.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, Keyed(lang::kBoxNotOurDevice));
  EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(dialog.ExitCount(), 1);
}

TEST_F(UpdateRunPhases, ACloseWhileTheDeviceIsIdentifiedEndsTheDialogWithNothingSent) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(kChunkSize, 31)));
  surroundings.device().SetReplyDelay(kLateReplyMs);
  bool deferred = false;
  dialog.PostCall([&] { deferred = run.DeferClose(); });
  run.Run();
  EXPECT_TRUE(deferred);
  EXPECT_EQ(dialog.CloseCount(), 1);
  EXPECT_TRUE(dialog.Boxes().empty());
  EXPECT_EQ(dialog.ExitCount(), 0);
  EXPECT_TRUE(dialog.StageTexts().empty());
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
}

// A file replaced between its header check and its load: whatever is loaded
// must be the file that was checked, or nothing of it goes out.
struct ReplacedCase {
  const char* name;
  Bytes replacement;
};

const Bytes kCheckedFirmware = MakeImage(3 * kChunkSize, 20);

// The same size, header and all, but the four payload bytes that the header
// check reads besides the header.
Bytes WithFirstPayloadBytesFlipped(Bytes image) {
  constexpr size_t kCheckedPayloadBytes = 4;
  for (size_t at = 0; at < kCheckedPayloadBytes; ++at) image[wire::kPayloadOffset + at] ^= 0xFF;
  return image;
}

class FileReplacedAfterItsCheck : public RunWithFakeDialog,
                                  public testing::WithParamInterface<ReplacedCase> {};

TEST_P(FileReplacedAfterItsCheck, IsNotSentAndTheRunSaysItCannotBeRead) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, kCheckedFirmware));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[1].fileName, MakeImage(kChunkSize, 21)));
  bool replaced = false;
  dialog.onStageText = [&](const std::string& text) {
    if (text != Keyed(kUpdateStages[0].statusKey)) return;
    replaced = surroundings.AddFile(kUpdateStages[0].fileName, GetParam().replacement);
  };
  run.Run();
  ASSERT_TRUE(replaced);
  ASSERT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(dialog.Boxes()[0].text, Keyed(lang::kUnreadableFile));
  EXPECT_TRUE(RecordedEnd(recorder, RunEnd::kFileNotLoaded, 5));
  // No sender started, and the device got nothing after the request.
  EXPECT_TRUE(dialog.TimerPeriods().empty());
  EXPECT_FALSE(surroundings.device().WaitForTotalBytes(kRequest.size() + 1, kQuietMs));
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, FileReplacedAfterItsCheck,
    testing::Values(
        ReplacedCase{"ShorterThanAHeader", Truncated(kCheckedFirmware, kImageHeaderSize - 1)},
        ReplacedCase{"ShorterThanAHeaderAndFourBytes",
                     Truncated(kCheckedFirmware, kHeaderCheckSize - 1)},
        ReplacedCase{"Unmarked", Marked(kCheckedFirmware, 'X')},
        ReplacedCase{"SendFlagOff", MakeImage(3 * kChunkSize, 20, 0)},
        ReplacedCase{"AnotherStartCommand", MakeImage(3 * kChunkSize, 22)},
        ReplacedCase{"AnotherFirstPayloadBytes", WithFirstPayloadBytesFlipped(kCheckedFirmware)}),
    [](const testing::TestParamInfo<ReplacedCase>& info) { return std::string(info.param.name); });

// The next file is read while the image before it goes out; a file
// rewritten meanwhile goes out as it is when its stage comes.
struct RewrittenCase {
  const char* name;
  Bytes rewritten;
};

class NextFileRewrittenDuringASend : public RunWithFakeDialog,
                                     public testing::WithParamInterface<RewrittenCase> {};

TEST_P(NextFileRewrittenDuringASend, GoesOutAsItIsAtItsStage) {
  const Bytes firmware = MakeImage(40 * kChunkSize, 23);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[1].fileName, MakeImage(2 * kChunkSize, 24)));
  surroundings.device().SetReadDelay(kSlowReadMs);
  bool rewritten = false;
  // Once the first image is half out, its successor has been read ahead.
  CallOnceReceived(kRequest.size() + wire::OnTheWire(firmware).size() / 2, [&] {
    rewritten = surroundings.AddFile(kUpdateStages[1].fileName, GetParam().rewritten);
  });
  run.Run();
  ASSERT_TRUE(rewritten);
  EXPECT_TRUE(dialog.Boxes().empty());
  EXPECT_EQ(surroundings.device().Bytes(),
            Concat({kRequest, wire::OnTheWire(firmware), wire::OnTheWire(GetParam().rewritten)}));
}

INSTANTIATE_TEST_SUITE_P(Rewrites, NextFileRewrittenDuringASend,
                         testing::Values(RewrittenCase{"OtherSize", MakeImage(3 * kChunkSize, 25)},
                                         // Same size and header: only the write time tells.
                                         RewrittenCase{"SameSizeOtherPayload",
                                                       [] {
                                                         Bytes other =
                                                             MakeImage(2 * kChunkSize, 24);
                                                         other.back() ^= 0xFF;
                                                         return other;
                                                       }()}),
                         [](const testing::TestParamInfo<RewrittenCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(UpdateRunPhases, ACloseOutsideASendIsNotDeferred) {
  EXPECT_FALSE(run.DeferClose());
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, Marked(MakeImage(4, 5), 'X')));
  bool deferredDuringBox = true;
  dialog.onBox = [&] { deferredDuringBox = run.DeferClose(); };
  run.Run();
  ASSERT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_FALSE(deferredDuringBox);
  // The dialog closes by itself then; the run does not close it again.
  EXPECT_EQ(dialog.CloseCount(), 0);
  EXPECT_FALSE(run.DeferClose());
}

TEST_F(UpdateRunPhases, AnUnidentifiedDeviceGivesTheTimerBackBeforeTheExit) {
  surroundings.device().SetReply({});
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(4, 5)));
  bool heldDuringBox = false;
  bool heldAtExit = true;
  dialog.onBox = [&] { heldDuringBox = run.HoldsTimerResolution(); };
  dialog.onExit = [&] { heldAtExit = run.HoldsTimerResolution(); };
  run.Run();
  ASSERT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(dialog.Boxes()[0].text, Keyed(lang::kBoxNotOurDevice));
  EXPECT_EQ(dialog.Boxes()[0].type, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(dialog.ExitCount(), 1);
  EXPECT_TRUE(heldDuringBox);
  EXPECT_FALSE(heldAtExit);
  EXPECT_TRUE(dialog.StageTexts().empty());
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
}

// Calls under the identification listener whose first read hangs inside the
// "library" until released, as a listener stuck in the device library. Once
// released, the read lands in the buffer it was given.
class StuckFirstReadCalls : public PipeCalls {
 public:
  StuckFirstReadCalls() : m_release(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~StuckFirstReadCalls() override { Release(); }

  DWORD Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length, DWORD* bytes,
              OVERLAPPED* record) override {
    if (direction == TransferDirection::kRead && !m_stuck.exchange(true)) {
      ::WaitForSingleObject(m_release.get(), INFINITE);
      std::memset(buffer, kLateByte, length);
      *bytes = length;
      return ERROR_SUCCESS;
    }
    return PipeCalls::Issue(pipe, direction, buffer, length, bytes, record);
  }
  void Release() { ::SetEvent(m_release.get()); }

  static constexpr unsigned char kLateByte = 'Z';

 private:
  UniqueHandle m_release;
  std::atomic<bool> m_stuck{false};
};

class ScopedListenerCalls {
 public:
  explicit ScopedListenerCalls(PipeCalls* calls) { g_listenerCalls = calls; }
  ~ScopedListenerCalls() { g_listenerCalls = nullptr; }
};

TEST_F(UpdateRunPhases, AStuckListenerIsLeftBehindAndNeverWritesIntoALaterRunsReply) {
  const Bytes firmware = MakeImage(kChunkSize, 33);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, firmware));
  StuckFirstReadCalls calls;
  ScopedListenerCalls listenerCalls(&calls);

  const ULONGLONG startedMs = ::GetTickCount64();
  run.Run();
  // Not killed, not waited for without end: the run ends with its box and
  // the program goes on.
  EXPECT_LT(::GetTickCount64() - startedMs, kDeviceWaitMs);
  ASSERT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(dialog.Boxes()[0].text, Keyed(lang::kDeviceNotReady));
  EXPECT_EQ(dialog.ExitCount(), 0);
  EXPECT_EQ(surroundings.device().Bytes(), kRequest);
  EXPECT_TRUE(RecordedEnd(recorder, RunEnd::kNoReply, 4));

  // The stuck read comes back while the next run listens: what it brings
  // lands in the buffer of the listener it belongs to.
  dialog.PostCall([&] { calls.Release(); });
  run.Run();
  EXPECT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(dialog.ExitCount(), 0);
  const Bytes expected = Concat({kRequest, kRequest, wire::OnTheWire(firmware)});
  ASSERT_TRUE(surroundings.device().WaitForTotalBytes(expected.size(), kDeviceWaitMs));
  EXPECT_EQ(surroundings.device().Bytes(), expected);
}

// What a run leaves for the presence watch: m_bUpdating stays set only when
// the run ended before going through every stage, so that losing the device
// afterwards still counts as a failed update.
struct FlagCase {
  const char* name;
  bool deviceReady;
  Bytes firmware;      // empty: no firmware file
  const char* boxKey;  // nullptr: no box
  bool updatingAfter;
  size_t imagesSent;  // each restarts the presence timer at its attached pace
  // The stage line's last text, and whether the button waits for the next
  // device.
  const char* endKey;  // nullptr: the stage's own text, or none
  bool awaitingNextDeviceAfter;
};

class UpdatingFlag : public RunWithFakeDialog, public testing::WithParamInterface<FlagCase> {};

TEST_P(UpdatingFlag, IsClearedOnlyByARunThroughEveryStage) {
  const FlagCase& c = GetParam();
  deviceReady = c.deviceReady;
  if (!c.firmware.empty()) {
    ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, c.firmware));
  }
  run.Run();
  const std::vector<ShownBox> boxes = dialog.Boxes();
  if (c.boxKey) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Keyed(c.boxKey));
  } else {
    EXPECT_TRUE(boxes.empty());
  }
  EXPECT_EQ(updating, c.updatingAfter);
  EXPECT_EQ(awaitingNextDevice, c.awaitingNextDeviceAfter);
  if (c.endKey) {
    std::string expected = Keyed(c.endKey);
    // The folder the run looked in follows on a line of its own.
    FixedText folder;
    if (std::string(c.endKey) == lang::kNoUpdateFile && CurrentFolderUtf8(folder) > 0) {
      expected = expected + "\n" + folder;
    }
    EXPECT_EQ(dialog.LastStageText(), expected);
  }
  EXPECT_EQ(dialog.TimerPeriods(), std::vector<UINT>(c.imagesSent, presence::kAttachedPeriodMs));
  EXPECT_FALSE(run.HoldsTimerResolution());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UpdatingFlag,
    testing::Values(
        FlagCase{"DeviceNotReady", false, MakeImage(4, 5), lang::kDeviceNotReady, false, 0, nullptr,
                 false},
        FlagCase{"EveryStageSkipped", true, {}, nullptr, false, 0, lang::kNoUpdateFile, false},
        // Files were there, each marked not to be sent: nothing was
        // missing, and "no update file" would be untrue.
        FlagCase{"OnlyASendFlagOff", true, MakeImage(4, 5, 0), nullptr, false, 0,
                 lang::kNothingMarkedToSend, false},
        FlagCase{"FirmwareSent", true, MakeImage(4, 5), nullptr, false, 1, lang::kUpdateComplete,
                 true},
        FlagCase{"EndedAtAShortFile", true, Truncated(MakeImage(4, 5), kHeaderCheckSize - 1),
                 lang::kUnreadableFile, true, 0, nullptr, false}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });
}  // namespace
