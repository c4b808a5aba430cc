// Device library faults: missing, lacking one export, failing to open one
// pipe at one moment, vanishing during a run.
#include <gtest/gtest.h>

#include "harness/support/TestFiles.h"
#include "tests/faults/CampaignCase.h"

namespace {
using uidriver::BoxIcon;

// Bound for each wait below on a box, a status, an exit or the received bytes.
constexpr DWORD kLibraryBoundMs = 15000;
constexpr DWORD kSeveralProbesMs = 2000;
constexpr DWORD kDeleteRetryMs = 3000;

// The one path used both to delete the library and to receive a variant's copy.
std::string LibraryPath(const CampaignCase& run) {
  return run.session.folder.InProgramFolder(kDeviceLibraryName);
}

// Replaces the program's device library with a faulty build of the stand-in.
bool UseVariant(CampaignCase& run, const char* variant) {
  return CopyInto(BinPath(std::string("stand-ins\\") + variant + "\\" + kDeviceLibraryName),
                  run.session.folder.ProgramFolder(), kDeviceLibraryName);
}

// The program loads and frees the library at every probe and holds it for a
// run; a delete that meets it loaded is tried again.
bool DeleteLibrary(const CampaignCase& run) {
  const std::string path = LibraryPath(run);
  // The predicate also succeeds once the file is gone, so a try that had already removed it still
  // ends the wait true; while the running update holds the library, each failed delete is simply
  // retried until kDeleteRetryMs.
  return uidriver::WaitUntil([&] { return ::DeleteFileA(path.c_str()) || !FileExists(path); },
                             kDeleteRetryMs, 1);
}

// Both sizes leave bytes past a whole chunk: stage 0 is three chunks and 5 bytes, stage 1 one
// chunk and 7 bytes.
void AddTwoImages(CampaignCase& run) {
  run.AddStageFile(0, MakeImage(3 * wire::kChunkBytes + 5, 41));
  run.AddStageFile(1, MakeImage(wire::kChunkBytes + 7, 42));
}

TEST(FaultLibrary, MissingShowsItsBoxOneAtATimeAndAnUpdateIsNotReady) {
  CampaignCase run;
  AddTwoImages(run);
  // The library must exist before it is deleted; the program then starts without it.
  ASSERT_TRUE(::DeleteFileA(LibraryPath(run).c_str()));
  ASSERT_TRUE(run.Start({true, false, ""}));
  // The update is clicked only after the first unloaded box, so it meets a program already without
  // its library.
  ASSERT_TRUE(run.Watch([&] { return run.SawBox(kLibraryUnloaded); }, kLibraryBoundMs));
  run.ClickUpdate();
  run.SetOutcome("\"ZumelUSB.dll unloaded\" at each probe, one at a time; update: \"1021\"");
  // Waits until the not-ready box has appeared and has been closed again.
  ASSERT_TRUE(run.Watch(
      [&] {
        return run.SawBox(run.LangText(lang::kDeviceNotReady)) &&
               !run.BoxOpen(run.LangText(lang::kDeviceNotReady));
      },
      kLibraryBoundMs));
  // Several probes' worth of quiet, so a box that stacked up instead of following the previous one
  // would be seen by the check below; the same true flag is passed wherever the outcome repeats a
  // box at each probe.
  run.WatchQuietFor(kSeveralProbesMs);
  run.ExpectBoxes({{kLibraryUnloaded, BoxIcon::kExclamation},
                   {run.LangText(lang::kDeviceNotReady), BoxIcon::kExclamation}},
                  true);
  run.ExpectRunning();
  // With no library, not a single byte reaches the device.
  run.ExpectReceivedExactly(0);
}

TEST(FaultLibrary, WithoutOpenDevShowsTheUnloadedBoxOneAtATime) {
  CampaignCase run;
  AddTwoImages(run);
  ASSERT_TRUE(UseVariant(run, "ZumelUSB-no-open_dev"));
  ASSERT_TRUE(run.Start({true, false, ""}));
  run.SetOutcome("\"ZumelUSB.dll unloaded\" at each probe, one at a time; status stays \"1025\"");
  ASSERT_TRUE(run.Watch([&] { return run.SawBox(kLibraryUnloaded); }, kLibraryBoundMs));
  run.WatchQuietFor(kSeveralProbesMs);
  run.ExpectBoxes({{kLibraryUnloaded, BoxIcon::kExclamation}}, true);
  // Lacking the one export, the status never leaves the not-attached text.
  EXPECT_EQ(run.session.Text(IDC_DEVICE_STATUS), run.LangText(lang::kDeviceNotAttached));
  run.ExpectRunning();
  run.ExpectReceivedExactly(0);
}

TEST(FaultLibrary, WithoutOpenFileAnUpdateSaysTheLibraryIsMissing) {
  CampaignCase run;
  AddTwoImages(run);
  ASSERT_TRUE(UseVariant(run, "ZumelUSB-no-open_file"));
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  run.SetOutcome("\"1031\"; the run ends before the request; button usable");
  // BoxOpen() with no text waits for every box to close, not only the missing-library one.
  ASSERT_TRUE(
      run.Watch([&] { return run.SawBox(run.LangText(lang::kLibraryMissing)) && !run.BoxOpen(); },
                kLibraryBoundMs));
  run.ExpectBoxes({{run.LangText(lang::kLibraryMissing), BoxIcon::kExclamation}});
  run.ExpectRunning();
  run.ExpectUpdateButtonEnabled(true);
  run.ExpectReceivedExactly(0);
}

// The device refuses one open: the identification opens PIPE00 first, then
// each stage opens it anew; the listener opens PIPE01.
struct OpenFailCase {
  // Shown by PrintTo and used as the instance's test-name suffix.
  const char* name;
  DevicePipe pipe;
  // Which open of that pipe is refused, counted from 1; with the two images here PIPE00 opens 1 at
  // identification, 2 at stage 0, 3 at stage 1, so 3 fails only the second stage.
  unsigned refusedOpen;
  const char* outcome;
};

void PrintTo(const OpenFailCase& c, std::ostream* out) { *out << c.name; }

class FaultOpenFile : public ::testing::TestWithParam<OpenFailCase> {};

TEST_P(FaultOpenFile, EndsAsPromisedWithAPrefixOfTheImages) {
  const OpenFailCase& c = GetParam();
  // Starts from the real device's settings and changes only the one refused open.
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.RefusedOpen(c.pipe) = c.refusedOpen;
  CampaignCase run(config);
  AddTwoImages(run);
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  run.SetOutcome(c.outcome);
  const std::string notReady = run.LangText(lang::kDeviceNotReady);
  // A refused PIPE01 ends the program itself, so the not-ready checks below are skipped by the
  // early return.
  if (c.pipe == DevicePipe::kIn) {
    ASSERT_TRUE(run.Watch([&] { return run.Exited(); }, kLibraryBoundMs));
    run.ExpectBoxes({{kNotOurDevice, BoxIcon::kStop}});
    run.ExpectExitCodeZero();
    run.ExpectReceivedExactly(1);
    return;
  }
  ASSERT_TRUE(run.Watch([&] { return run.SawBox(notReady) && !run.BoxOpen(); }, kLibraryBoundMs));
  run.ExpectBoxes({{notReady, BoxIcon::kExclamation}});
  run.ExpectRunning();
  // A refusal at identification sends nothing and frees the button; a later refusal has already
  // let the whole of stage 0 through, so the device holds the request and stage 0, ending at
  // StageEnd(0).
  if (c.refusedOpen == 1) {
    run.ExpectUpdateButtonEnabled(true);
    run.ExpectReceivedExactly(0);
  } else {
    run.ExpectReceivedExactly(run.layout.StageEnd(0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Knob, FaultOpenFile,
    ::testing::Values(OpenFailCase{"Pipe00_AtIdentification", DevicePipe::kOut, 1,
                                   "\"1021\"; nothing written; button usable"},
                      OpenFailCase{"Pipe00_OnlyAtTheSecondStage", DevicePipe::kOut, 3,
                                   "first image whole with \"1030\", then \"1021\"; the run ends"},
                      OpenFailCase{"Pipe01_Only", DevicePipe::kIn, 1,
                                   "stop box \"This is Not KALDER !\"; exit 0"}),
    [](const ::testing::TestParamInfo<OpenFailCase>& info) {
      // The case name becomes the test's suffix, e.g.
      // Knob/FaultOpenFile.EndsAsPromisedWithAPrefixOfTheImages/Pipe00_AtIdentification.
      return std::string(info.param.name);
    });

TEST(FaultLibrary, VanishingDuringARunLetsTheRunFinishWithTheCopyItHolds) {
  DeviceEmulatorConfig config = CampaignCase::RealDevice();
  config.readDelayMs = 5;  // the first image takes a second or so
  CampaignCase run(config);
  // Stage 0 is 200 chunks, long enough with slow reads for the delete to land inside it; stage 1
  // is a single chunk.
  run.AddStageFile(0, MakeImage(200 * wire::kChunkBytes, 43));
  run.AddStageFile(1, MakeImage(wire::kChunkBytes, 44));
  ASSERT_TRUE(run.Start());
  run.ClickUpdate();
  // Once the request and the first start command have arrived the run is inside stage 0 and holds
  // the library, so the delete below meets it loaded.
  ASSERT_TRUE(run.session.device.WaitForTotalBytes(
      wire::Request().size() + wire::kStartCommandBytes, kLibraryBoundMs));
  ASSERT_TRUE(DeleteLibrary(run));
  run.SetOutcome(
      "both images whole, \"1030\", the run holding its copy of the library; once it has "
      "ended, \"ZumelUSB.dll unloaded\" at each probe");
  // All three must hold together: every byte received, the image-sent result, and the unloaded box
  // that only appears once the run has let the library go.
  ASSERT_TRUE(run.Watch(
      [&] {
        return run.Received(run.layout.Size()) && run.ResultShows(lang::kImageSent) &&
               run.SawBox(kLibraryUnloaded);
      },
      kLibraryBoundMs));
  run.ExpectBoxes({{kLibraryUnloaded, BoxIcon::kExclamation}}, true);
  run.ExpectRunning();
  run.ExpectReceivedExactly(run.layout.Size());
}

}  // namespace
