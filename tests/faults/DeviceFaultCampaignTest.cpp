// Device faults across the four stages: unplugged at seeded byte offsets,
// stalled for good in a payload or at a start command, pausing inside a
// write, its pipe broken while it stays attached, slow to read, silent, late,
// empty or wrong in its reply, gone and back during the identification wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "tests/faults/CampaignCase.h"
#include "update/ImageSender.h"

namespace {
using uidriver::BoxIcon;

constexpr DWORD kUnplugBoundMs = 15000;
// A chunk's whole time, and the images before it.
constexpr DWORD kStallBoundMs = kChunkGiveUpMs + 10000;
// Longer than a start command's offer and its re-issue.
constexpr DWORD kHeldWatchMs = 3000;
constexpr DWORD kSlowBoundMs = 30000;
constexpr DWORD kReplyBoundMs = 15000;
// A pause inside a write: longer than any poll budget a write was ever given.
constexpr DWORD kHoldMs = 3000;
constexpr DWORD kHoldBoundMs = 30000;
// A write on a broken pipe fails at once: the box comes within seconds.
constexpr DWORD kBrokenBoundMs = 10000;
// Later than the counted wait of a quarter second, within the run's limit.
constexpr DWORD kLateReplyMs = 1500;
constexpr size_t kStartCommand = wire::kStartCommandBytes;

// The device campaign's four images; each has a first chunk, a middle of
// whole chunks and a last chunk of its own size.
constexpr size_t kPayloads[] = {3 * wire::kChunkBytes + 700, 4 * wire::kChunkBytes + 300,
                                4 * wire::kChunkBytes, 5 * wire::kChunkBytes + 999};
static_assert(sizeof kPayloads / sizeof kPayloads[0] == kStageCount, "one payload per stage");

Bytes CampaignImage(int stage) { return MakeImage(kPayloads[stage], 100 + stage); }

WireLayout CampaignLayout() {
  WireLayout layout;
  for (int stage = 0; stage < kStageCount; ++stage) layout.AddImage(stage, CampaignImage(stage));
  return layout;
}

void AddCampaignImages(CampaignCase& run) {
  for (int stage = 0; stage < kStageCount; ++stage) run.AddStageFile(stage, CampaignImage(stage));
}

size_t LastChunkSize(int stage) {
  const size_t rest = kPayloads[stage] % wire::kChunkBytes;
  return rest ? rest : wire::kChunkBytes;
}

const BoxRule kWatchStopBox{kDownloadFailed, BoxIcon::kStop};
const BoxRule kRunStopBox{kDownloadFailed, BoxIcon::kStop};
const BoxRule kNotOurDeviceBox{kNotOurDevice, BoxIcon::kStop};

// ---- Unplugged at seeded offsets: 30 in the suite, more in the fault script

enum class Region { kStartCommand, kFirstChunk, kMiddle, kLastChunk };
constexpr int kRegions = 4;
const char* const kRegionNames[] = {"StartCommand", "FirstChunk", "Middle", "LastChunk"};
static_assert(sizeof kRegionNames / sizeof kRegionNames[0] == kRegions, "one name per region");
constexpr unsigned kUnplugSeed = 20240611;
constexpr int kUnplugCases = 30;
// The fault script's long form asks for more through this variable; the
// first 30 are the suite's. Two digits name a case.
constexpr char kUnplugCasesVariable[] = "QUELVO_UNPLUG_CASES";
constexpr int kMostUnplugCases = 99;

int UnplugCaseCount() {
  char text[16] = "";
  const DWORD length = ::GetEnvironmentVariableA(kUnplugCasesVariable, text, sizeof text);
  const int asked = length > 0 && length < sizeof text ? std::atoi(text) : 0;
  return std::min(std::max(asked, kUnplugCases), kMostUnplugCases);
}

struct UnplugCase {
  int index;
  int stage;
  Region region;
  size_t offset;  // in the stage's own bytes on the wire
};

// [begin, end) of a region in the stage's bytes on the wire.
std::pair<size_t, size_t> RegionRange(int stage, Region region) {
  const size_t wire = kStartCommand + kPayloads[stage];
  switch (region) {
    case Region::kStartCommand:
      return {0, kStartCommand};
    case Region::kFirstChunk:
      return {kStartCommand, kStartCommand + wire::kChunkBytes};
    case Region::kMiddle:
      return {kStartCommand + wire::kChunkBytes, wire - LastChunkSize(stage)};
    case Region::kLastChunk:
      return {wire - LastChunkSize(stage), wire};
  }
  return {0, 0};
}

// Every stage and region in turn, at an offset drawn from a fixed seed; the
// generator's output is fixed by the language, so the cases never change.
std::vector<UnplugCase> UnplugCases() {
  std::mt19937 random(kUnplugSeed);
  std::vector<UnplugCase> cases;
  const int count = UnplugCaseCount();
  for (int index = 0; index < count; ++index) {
    const int cell = index % (kStageCount * kRegions);
    const int stage = cell / kRegions;
    const Region region = static_cast<Region>(cell % kRegions);
    const std::pair<size_t, size_t> range = RegionRange(stage, region);
    cases.push_back({index, stage, region, range.first + random() % (range.second - range.first)});
  }
  return cases;
}

std::string UnplugName(const UnplugCase& c) {
  const std::string index = std::to_string(100 + c.index).substr(1);
  return index + "_S" + std::to_string(c.stage + 1) + "_" +
         kRegionNames[static_cast<int>(c.region)] + "_at_" + std::to_string(c.offset);
}

void PrintTo(const UnplugCase& c, std::ostream* out) { *out << UnplugName(c); }

class FaultUnplug : public ::testing::TestWithParam<UnplugCase> {};

TEST_P(FaultUnplug, EndsThroughThePresenceWatchWithAPrefixOfTheImages) {
  const UnplugCase& c = GetParam();
  const WireLayout wire = CampaignLayout();
  const size_t at = wire.StageBegin(c.stage) + c.offset;
  // The device reads whole writes: it goes once the write holding `at` is in.
  const size_t arrived = wire.EndOfWriteHolding(at);
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.unplugAfterBytes = at + 1;
  CampaignCase run(config);
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();

  if (arrived == wire.Size()) {
    // The last byte of the last image: the update is whole and over.
    run.SetOutcome("all images whole, \"1030\"; the device then gone: status \"1025\", no box");
    ASSERT_TRUE(
        run.Watch([&] { return run.Received(arrived) && run.ResultShows(lang::kImageSent); },
                  kUnplugBoundMs));
    EXPECT_TRUE(run.session.WaitForText(IDC_DEVICE_STATUS, run.LangText(lang::kDeviceNotAttached),
                                        kUnplugBoundMs));
    run.WatchQuietFor(1500);
    run.ExpectBoxes({});
    run.ExpectRunning();
    run.ExpectReceivedExactly(arrived);
    return;
  }
  ASSERT_TRUE(run.Watch([&] { return run.Exited(); }, kUnplugBoundMs));
  if (arrived == wire.StageEnd(c.stage)) {
    // Between two images: the next stage may meet the device gone first.
    run.SetOutcome("\"1021\" if the next stage came first, then the watch's stop box; exit 0");
    run.ExpectBoxes(
        {{run.LangText(lang::kDeviceNotReady), BoxIcon::kExclamation, true}, kWatchStopBox});
  } else {
    run.SetOutcome("the watch's stop box \"USB Download Fail !!! Try Again !\"; exit 0");
    run.ExpectBoxes({kWatchStopBox});
  }
  run.ExpectExitCodeZero();
  run.ExpectReceivedExactly(arrived);
}

INSTANTIATE_TEST_SUITE_P(Seeded, FaultUnplug, ::testing::ValuesIn(UnplugCases()),
                         [](const ::testing::TestParamInfo<UnplugCase>& info) {
                           return UnplugName(info.param);
                         });

// ---- Stalled for good --------------------------------------------------

struct StallCase {
  const char* name;
  int stage;
  Region region;
};

void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }

class FaultStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(FaultStall, FailsTheStageOnceTheChunksTimeIsUpAndSendsNothingTwice) {
  const StallCase& c = GetParam();
  const WireLayout wire = CampaignLayout();
  // The device takes every write before the region and none from it on.
  const size_t taken = wire.StageBegin(c.stage) + RegionRange(c.stage, c.region).first;
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.stallAfterBytes = taken;
  CampaignCase run(config);
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  run.SetOutcome(
      "the run's stop box \"USB Download Fail !!! Try Again !\"; keeps running, the update "
      "button usable again; no \"1030\" for the stalled image");
  ASSERT_TRUE(
      run.Watch([&] { return run.SawBox(kDownloadFailed) && !run.BoxOpen(); }, kStallBoundMs));
  run.ExpectBoxes({kRunStopBox});
  run.ExpectRunning();
  run.ExpectUpdateButtonEnabled(true);
  EXPECT_NE(run.session.Text(IDC_RESULT_TEXT), run.LangText(lang::kImageSent));
  EXPECT_EQ(run.session.Text(IDC_DEVICE_STATUS), run.LangText(lang::kDeviceAttached));
  // A write given up must not reach the device once it reads again.
  run.session.device.Resume();
  run.WatchQuietFor(1000);
  run.ExpectReceivedExactly(taken);
}

INSTANTIATE_TEST_SUITE_P(Points, FaultStall,
                         ::testing::Values(StallCase{"S3_FirstChunk", 2, Region::kFirstChunk},
                                           StallCase{"S4_LastChunk", 3, Region::kLastChunk}),
                         [](const ::testing::TestParamInfo<StallCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Holds the start command for good -----------------------------------

// The device takes the request and then nothing: the first stage's start
// command is offered for as long as the device stays attached, without a box,
// until the dialog is closed or the device goes.
enum class HeldEnd { kClosed, kUnplugged };

struct HeldCase {
  const char* name;
  HeldEnd end;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class FaultStartCommandHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(FaultStartCommandHeld, IsWaitedForWhileAttachedAndNothingOfTheImageGoesOut) {
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.stallAfterBytes = wire::Request().size();
  CampaignCase run(config);
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  ASSERT_TRUE(run.session.device.WaitForOpenCount(DevicePipe::kOut, 2, kUnplugBoundMs));
  run.WatchQuietFor(kHeldWatchMs);
  EXPECT_TRUE(run.Boxes().empty()) << "a box while the device holds the start command";
  if (GetParam().end == HeldEnd::kClosed) {
    run.SetOutcome("no box while attached; closed: the program ends at once, exit 0");
    run.session.dialog.Click(IDCANCEL);
    ASSERT_TRUE(run.Watch([&] { return run.Exited(); }, kUnplugBoundMs));
    run.ExpectBoxes({});
  } else {
    run.SetOutcome("no box while attached; unplugged: the watch's stop box; exit 0");
    run.session.device.Unplug();
    ASSERT_TRUE(run.Watch([&] { return run.Exited(); }, kUnplugBoundMs));
    run.ExpectBoxes({kWatchStopBox});
  }
  run.ExpectExitCodeZero();
  run.ExpectReceivedExactly(wire::Request().size());
}

INSTANTIATE_TEST_SUITE_P(Ends, FaultStartCommandHeld,
                         ::testing::Values(HeldCase{"S1_ThenClosed", HeldEnd::kClosed},
                                           HeldCase{"S1_ThenUnplugged", HeldEnd::kUnplugged}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Slow to read ------------------------------------------------------

// How long one poll of a bounded wait takes here: Sleep(1) as this machine
// does it.
double PollPeriodMs() {
  constexpr int kSamples = 200;
  LARGE_INTEGER frequency, begin, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&begin);
  for (int sample = 0; sample < kSamples; ++sample) ::Sleep(1);
  ::QueryPerformanceCounter(&end);
  return 1000.0 * static_cast<double>(end.QuadPart - begin.QuadPart) /
         static_cast<double>(frequency.QuadPart) / kSamples;
}

struct SlowCase {
  const char* name;
  // The device's delay before each read, in polls of one millisecond: past
  // the poll budgets writes were once cancelled and issued again after.
  unsigned delayPolls;
  const char* outcome;
};

void PrintTo(const SlowCase& c, std::ostream* out) { *out << c.name; }

class FaultSlow : public ::testing::TestWithParam<SlowCase> {};

TEST_P(FaultSlow, EveryWriteArrivesOnceAndTheImageIsWhole) {
  const SlowCase& c = GetParam();
  const DWORD delayMs = static_cast<DWORD>(c.delayPolls * PollPeriodMs());
  CampaignCase run;
  const Bytes image = MakeImage(300, 61);
  run.AddStageFile(0, image);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  // Slow only after the identification, which must answer within its wait.
  ASSERT_TRUE(run.session.device.WaitForRepliesTaken(1, kReplyBoundMs));
  run.session.device.SetReadDelay(delayMs);
  run.SetOutcome(std::string(c.outcome) + " (read delay " + std::to_string(delayMs) +
                 " ms); image whole, \"1030\"");
  ASSERT_TRUE(run.Watch(
      [&] { return run.Received(run.layout.Size()) && run.ResultShows(lang::kImageSent); },
      kSlowBoundMs));
  run.ExpectBoxes({});
  run.ExpectRunning();
  run.ExpectReceivedExactly(run.layout.Size());
  EXPECT_EQ(run.session.device.WriteSizes(), (std::vector<size_t>{1, kStartCommand, 300}));
}

INSTANTIATE_TEST_SUITE_P(
    Delays, FaultSlow,
    ::testing::Values(
        SlowCase{"Reads1500PollsLate", 1500, "each write waited for, none issued again"},
        SlowCase{"Reads3000PollsLate", 3000, "each write waited for, none issued again"},
        SlowCase{"Reads5000PollsLate", 5000, "each write waited for, none issued again"}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

// ---- Pauses inside a write ---------------------------------------------

// The device takes part of one write, holds for seconds (erasing a flash
// page) and then reads the rest: the write stays issued and gets there whole.
struct PauseCase {
  const char* name;
  int stage;
  Region region;
};

void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }

class FaultPauseInWrite : public ::testing::TestWithParam<PauseCase> {};

TEST_P(FaultPauseInWrite, TheWriteIsFinishedNotIssuedAgain) {
  const PauseCase& c = GetParam();
  const WireLayout wire = CampaignLayout();
  const std::pair<size_t, size_t> range = RegionRange(c.stage, c.region);
  // Halfway into the region's first write.
  const size_t firstWrite = c.region == Region::kStartCommand ? kStartCommand : wire::kChunkBytes;
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.holdAfterBytes = wire.StageBegin(c.stage) + range.first + firstWrite / 2;
  config.holdMs = kHoldMs;
  CampaignCase run(config);
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  run.SetOutcome("all images whole, \"1030\"; no box");
  ASSERT_TRUE(run.Watch([&] { return run.RunOver(wire.Size()); }, kHoldBoundMs));
  run.ExpectBoxes({});
  run.ExpectRunning();
  run.ExpectReceivedExactly(wire.Size());
  EXPECT_EQ(run.session.Text(IDC_RESULT_TEXT), run.LangText(lang::kImageSent));
}

INSTANTIATE_TEST_SUITE_P(Points, FaultPauseInWrite,
                         ::testing::Values(PauseCase{"S1_StartCommand", 0, Region::kStartCommand},
                                           PauseCase{"S2_FirstChunk", 1, Region::kFirstChunk},
                                           PauseCase{"S4_Middle", 3, Region::kMiddle}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Pipe broken while attached ----------------------------------------

// The device breaks its end of a stage's pipe and still answers its presence
// probe: the first write fails at once, and the stage with it.
struct BrokenCase {
  const char* name;
  int stage;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class FaultBrokenPipe : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(FaultBrokenPipe, FailsTheStageAtOnceAndTheProgramGoesOn) {
  const BrokenCase& c = GetParam();
  const WireLayout wire = CampaignLayout();
  // The identification opened PIPE00 first; each stage before opened it once.
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.breakPipe00Open = static_cast<unsigned>(c.stage) + 2;
  CampaignCase run(config);
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  run.SetOutcome(
      "the run's stop box \"USB Download Fail !!! Try Again !\" at once; keeps running, the "
      "update button usable again; nothing of the broken stage's image");
  ASSERT_TRUE(
      run.Watch([&] { return run.SawBox(kDownloadFailed) && !run.BoxOpen(); }, kBrokenBoundMs));
  run.ExpectBoxes({kRunStopBox});
  run.ExpectRunning();
  run.ExpectUpdateButtonEnabled(true);
  EXPECT_EQ(run.session.Text(IDC_DEVICE_STATUS), run.LangText(lang::kDeviceAttached));
  run.WatchQuietFor(1000);
  run.ExpectReceivedExactly(wire.StageBegin(c.stage));
}

INSTANTIATE_TEST_SUITE_P(Stages, FaultBrokenPipe,
                         ::testing::Values(BrokenCase{"S1", 0}, BrokenCase{"S3", 2}),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Replies -----------------------------------------------------------

struct ReplyCase {
  const char* name;
  Bytes reply;
  bool stalled;     // the device never reads the request
  bool emptyReply;  // a read that completes with no byte
};

void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

class FaultReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FaultReply, AnUnidentifiedDeviceGetsNothingAndTheProgramEnds) {
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.reply = GetParam().reply;
  config.stalled = GetParam().stalled;
  config.emptyReply = GetParam().emptyReply;
  CampaignCase run(config);
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  run.SetOutcome("stop box \"This is Not KALDER !\"; exit 0; no image");
  ASSERT_TRUE(run.Watch([&] { return run.Exited(); }, kReplyBoundMs));
  run.ExpectBoxes({kNotOurDeviceBox});
  run.ExpectExitCodeZero();
  run.ExpectReceivedExactly(GetParam().stalled ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FaultReply,
    ::testing::Values(ReplyCase{"Missing_RequestNeverRead", {}, true, false},
                      ReplyCase{"Short_OneOtherByte", {'X'}, false, false},
                      ReplyCase{"OtherFirstByte_ZeroThenT", {0, 'T', 'Q', 'U'}, false, false},
                      ReplyCase{"Empty_NoByte", {}, false, true}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(FaultReplyLate, AReplyAfterOneAndAHalfSecondsIdentifies) {
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.replyDelayMs = kLateReplyMs;
  CampaignCase run(config);
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  run.SetOutcome("identified; all images whole, \"1030\"; no box");
  ASSERT_TRUE(run.Watch([&] { return run.RunOver(run.layout.Size()); }, kHoldBoundMs));
  run.ExpectBoxes({});
  run.ExpectRunning();
  run.ExpectReceivedExactly(run.layout.Size());
}

// ---- Gone during the identification wait, and back ---------------------

TEST(FaultIdentification, GoneWithTheRequestAndBackIsNotIdentified) {
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.unplugAfterBytes = 1;  // the request arrives, the reply never leaves
  CampaignCase run(config);
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  ASSERT_TRUE(uidriver::WaitUntil([&] { return !run.session.device.IsPresent(); }));
  run.session.device.Attach();
  run.SetOutcome("stop box \"This is Not KALDER !\"; exit 0; no image");
  ASSERT_TRUE(run.Watch([&] { return run.Exited(); }, kReplyBoundMs));
  run.ExpectBoxes({kNotOurDeviceBox});
  run.ExpectExitCodeZero();
  run.ExpectReceivedExactly(1);
}

TEST(FaultIdentification, GoneAfterTheReplyAndBackSendsEveryImage) {
  CampaignCase run;
  AddCampaignImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  ASSERT_TRUE(run.session.device.WaitForRepliesTaken(1, kReplyBoundMs));
  // At one instant: with a gap, the first stage's open could land in it and
  // rightly find no device.
  run.session.device.Replug();
  run.SetOutcome("identified; all images whole, \"1030\"; no box");
  ASSERT_TRUE(run.Watch(
      [&] { return run.Received(run.layout.Size()) && run.ResultShows(lang::kImageSent); },
      kUnplugBoundMs));
  run.ExpectBoxes({});
  run.ExpectRunning();
  run.ExpectReceivedExactly(run.layout.Size());
}

}  // namespace
