// What the world beyond the dialog hears of a run, where the platform cannot
// be watched from outside: the keep-awake request spans the run exactly, on
// every way out; the taskbar sees the bar's positions and a failed stage; the
// run log names each stage with its outcome and its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "desktop/RunSurroundings.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "tests/update/EmulatedSurroundings.h"
#include "tests/update/FakeDialog.h"
#include "tests/update/ScopedSenderSetup.h"
#include "tests/update/StandInRunState.h"
#include "update/Sha256.h"
#include "update/UpdateRun.h"

namespace {
const Bytes kRequest = wire::Request();
constexpr size_t kChunkSize = wire::kChunkBytes;
constexpr size_t kStartCommandSize = wire::kStartCommandBytes;
// A payload chunk's limit here: a stalled device fails its stage quickly.
constexpr DWORD kShortGiveUpMs = 500;
constexpr DWORD kDeviceWaitMs = 10000;

// Everything the run tells, in order, one line per call.
class RecordingObserver : public RunObserver {
 public:
  void RunStarted() override { events.push_back("run started"); }
  void DeviceIdentified(const unsigned char*, size_t, unsigned) override {
    events.push_back("identified");
  }
  void ImageStarted(const char*) override { events.push_back("image started"); }
  void ProgressShown(int position) override {
    events.push_back("progress");
    positions.push_back(position);
  }
  void ImageEnded(bool whole) override {
    events.push_back(whole ? "image whole" : "image failed");
    lastPositionAtImageEnd.push_back(positions.empty() ? -1 : positions.back());
  }
  void StageEnded(const char*, unsigned long long, RunEnd end, unsigned long long, double,
                  const ImageTaken*) override {
    events.push_back(std::string("stage ") + EndRowOf(end).logWords);
  }
  void RunEnded(RunEnd end) override {
    events.push_back("run ended");
    ends.push_back(end);
  }

  int Count(const std::string& event) const {
    int count = 0;
    for (const std::string& e : events) count += e == event;
    return count;
  }
  bool Awake() const { return Count("run started") > Count("run ended"); }

  std::vector<std::string> events;
  std::vector<RunEnd> ends;
  std::vector<int> positions;
  std::vector<int> lastPositionAtImageEnd;
};

class RunObserved : public testing::Test, protected StandInRunState {
 protected:
  RunObserved() : run(dialog, Refs(), observer) {}

  void SetUp() override { ASSERT_TRUE(surroundings.Start()); }

  // Awake from the click: at every box and at the exit.
  void WatchAwake() {
    dialog.onBox = [&] { awakeAtBoxes.push_back(observer.Awake()); };
    dialog.onExit = [&] { awakeAtExit = observer.Awake(); };
  }

  EmulatedSurroundings surroundings;
  FakeDialog dialog;
  RecordingObserver observer;
  UpdateRun run;
  std::vector<bool> awakeAtBoxes;
  bool awakeAtExit = true;
};

TEST_F(RunObserved, AGoodRunIsAwakeThroughoutAndTheTaskbarFollowsTheBar) {
  const Bytes first = MakeImage(300 * kChunkSize + 5, 1);
  const Bytes second = MakeImage(150, 2);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, first));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[2].fileName, second));
  run.Run();

  EXPECT_EQ(surroundings.device().Bytes(),
            Concat({kRequest, wire::OnTheWire(first), wire::OnTheWire(second)}));
  ASSERT_FALSE(observer.events.empty());
  EXPECT_EQ(observer.events.front(), "run started");
  EXPECT_EQ(observer.events.back(), "run ended");
  EXPECT_EQ(observer.Count("run started"), 1);
  EXPECT_EQ(observer.Count("run ended"), 1);
  EXPECT_EQ(observer.Count("identified"), 1);
  EXPECT_EQ(observer.Count("image started"), 2);
  EXPECT_EQ(observer.Count("image whole"), 2);
  EXPECT_EQ(observer.Count("stage sent"), 2);
  EXPECT_EQ(observer.Count("stage skipped: no such file"), 2);
  // Each image ends on a full bar, also a payload of 150 bytes whose step
  // of one byte would pass the bar's end; every position told is one the
  // bar showed.
  const std::vector<int> shown = dialog.Positions();
  EXPECT_EQ(observer.lastPositionAtImageEnd, (std::vector<int>{100, 100}));
  for (int position : observer.positions) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), position), shown.end()) << position;
  }
}

TEST_F(RunObserved, AFailedStageShowsTheErrorAndTheRunStillEnds) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(10 * kChunkSize, 3)));
  surroundings.device().StallAfterBytes(kRequest.size() + kStartCommandSize + kChunkSize);
  ScopedSenderSetup shortLimit({nullptr, kShortGiveUpMs});
  WatchAwake();
  run.Run();

  ASSERT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(awakeAtBoxes, std::vector<bool>{true});
  EXPECT_EQ(observer.Count("image failed"), 1);
  EXPECT_EQ(observer.Count("stage failed: the device did not take the image"), 1);
  ASSERT_FALSE(observer.events.empty());
  EXPECT_EQ(observer.events.back(), "run ended");
  EXPECT_FALSE(observer.Awake());
}

// Both fatal exits: an unidentified device, and the presence watch finding
// the device gone while an image is on its way (the dialog hands its fatal
// exit to the run).
TEST_F(RunObserved, FatalExitsEndTheRunBeforeTheProgram) {
  surroundings.device().SetReply({});
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(4, 4)));
  WatchAwake();
  run.Run();
  EXPECT_EQ(dialog.ExitCount(), 1);
  EXPECT_EQ(awakeAtBoxes, std::vector<bool>{true});
  EXPECT_FALSE(awakeAtExit);
  EXPECT_EQ(observer.Count("run ended"), 1);
}

TEST_F(RunObserved, AFatalExitDuringAnImageEndsTheRunOnce) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(40 * kChunkSize, 5)));
  surroundings.device().SetReadDelay(2);
  WatchAwake();
  dialog.onSenderStart = [&] { dialog.PostCall([&] { run.ExitAfterFatalBox(); }); };
  run.Run();
  EXPECT_EQ(dialog.ExitCount(), 1);
  EXPECT_FALSE(awakeAtExit);
  // The stand-in dialog's exit returns, so the run goes on to its end; it
  // tells of that end only once.
  EXPECT_EQ(observer.Count("run ended"), 1);
}

class RunLogged : public testing::Test, protected StandInRunState {
 protected:
  void SetUp() override { ASSERT_TRUE(surroundings.Start()); }

  std::string RunWithLogAt(const std::string& logPath) {
    RunSurroundings logged{RunLog(logPath)};
    UpdateRun run(dialog, Refs(), logged);
    run.Run();
    return ReadText(logPath);
  }

  EmulatedSurroundings surroundings;
  FakeDialog dialog;
};

TEST_F(RunLogged, AGoodRunNamesEachStageWithItsOutcomeAndBytes) {
  const Bytes image = MakeImage(3 * kChunkSize + 7, 6);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, image));
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[1].fileName, MakeImage(100, 7, 0)));
  const std::string log = RunWithLogAt(surroundings.Folder() + "\\update.log");

  const std::string size = std::to_string(image.size());
  const std::string payload = std::to_string(image.size() - wire::kPayloadOffset);
  EXPECT_NE(log.find("device reply: 54 "), std::string::npos) << log;
  EXPECT_NE(log.find("stage firmware.qv9, " + size + " bytes: sent; " + payload + " bytes sent"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("stage KALDER_IMG.qv9, 1124 bytes: skipped: send flag 0; 0 bytes"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("stage KALDER_PCM.qv9, 0 bytes: skipped: no such file"), std::string::npos)
      << log;
  EXPECT_NE(log.find(std::string("run ended: ") + EndRowOf(RunEnd::kComplete).logWords),
            std::string::npos)
      << log;
}

TEST_F(RunLogged, AFailedStageIsLoggedAsFailed) {
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(10 * kChunkSize, 8)));
  surroundings.device().StallAfterBytes(kRequest.size() + kStartCommandSize + kChunkSize);
  ScopedSenderSetup shortLimit({nullptr, kShortGiveUpMs});
  const std::string log = RunWithLogAt(surroundings.Folder() + "\\update.log");
  // The bytes the device really took: the chunk before the stall, not the
  // one that was given up.
  EXPECT_NE(
      log.find("stage firmware.qv9, 21504 bytes: failed: the device did not take the image; " +
               std::to_string(kChunkSize) + " bytes sent"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find(std::string("run ended: ") + EndRowOf(RunEnd::kTransferFailed).logWords),
            std::string::npos)
      << log;
}

// The device gets the file as it was read; the log and the report say so,
// not what the file became while its image went out.
TEST_F(RunLogged, AFileRewrittenDuringItsSendIsToldAsItWasSent) {
  const Bytes image = MakeImage(40 * kChunkSize, 10);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, image));
  // The device takes no more of the image until the file is rewritten.
  const size_t halfOut = kRequest.size() + wire::OnTheWire(image).size() / 2;
  surroundings.device().StallAfterBytes(halfOut);
  const std::string logPath = surroundings.Folder() + "\\update.log";
  const std::string reportPath = surroundings.Folder() + "\\report.jsonl";
  RunSurroundings told{RunLog(logPath)};
  told.SetUpdateFolder(surroundings.Folder().c_str());
  ASSERT_EQ(told.OpenReport(reportPath), LogFileRefusal::kNone);
  bool rewritten = false;
  std::thread rewriter([&] {
    rewritten = surroundings.device().WaitForTotalBytes(halfOut, kDeviceWaitMs) &&
                surroundings.AddFile(kUpdateStages[0].fileName, MakeImage(41 * kChunkSize, 11));
    surroundings.device().Resume();
  });
  UpdateRun run(dialog, Refs(), told);
  run.Run();
  rewriter.join();

  ASSERT_TRUE(rewritten);
  EXPECT_EQ(surroundings.device().Bytes(), Concat({kRequest, wire::OnTheWire(image)}));
  const std::string size = std::to_string(image.size());
  const std::string log = ReadText(logPath);
  EXPECT_NE(log.find("stage firmware.qv9, " + size + " bytes: sent"), std::string::npos) << log;
  // The hash of the bytes the device got, not of the file as it is now.
  std::string sent;
  ASSERT_TRUE(Sha256().OfBytes(image.data(), image.size(), sent));
  const std::string report = ReadText(reportPath);
  EXPECT_NE(
      report.find("{\"file\":\"firmware.qv9\",\"size\":" + size + ",\"sha256\":\"" + sent + "\","),
      std::string::npos)
      << report;
}

TEST_F(RunLogged, AnUnwritableLogChangesNothingElse) {
  const Bytes image = MakeImage(5 * kChunkSize, 9);
  ASSERT_TRUE(surroundings.AddFile(kUpdateStages[0].fileName, image));
  // A folder stands where the log would be.
  const std::string logPath = surroundings.Folder() + "\\update.log";
  ASSERT_TRUE(::CreateDirectoryA(logPath.c_str(), nullptr));
  RunWithLogAt(logPath);
  EXPECT_EQ(surroundings.device().Bytes(), Concat({kRequest, wire::OnTheWire(image)}));
  EXPECT_TRUE(dialog.Boxes().empty());
}
}  // namespace
