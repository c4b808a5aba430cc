// A randomized campaign: each seed draws a device fault schedule (slow or
// empty replies, slow reads, a pause inside a write, a slow start command, a
// refused or broken pipe, an unplug, a stall) and a folder (files present,
// absent, marked not to be sent, too short, the folder renamed during the
// first image), runs /auto against it and checks one invariant:
// - exit 0 and "complete" only when the device holds every planned file that
//   is to be sent, byte-exact and in order;
// - any other end names its failure: the log's last line is a row of the end
//   table with that exit code;
// - the device never gets a byte twice: what it holds is a beginning of what
//   the planned files would send.
// The suite runs a fixed list of seeds; QUELVO_CAMPAIGN_SEEDS=FIRST-LAST runs
// those instead (scripts/faults.sh runs fault_tests.exe so, directly).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harness/session/StageImages.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "update/RunEnd.h"
#include "update/UpdateStages.h"

namespace {

const unsigned kSuiteSeeds[] = {11, 23, 37, 42, 58, 71};
constexpr char kSeedsVariable[] = "QUELVO_CAMPAIGN_SEEDS";

constexpr char kMovedFolder[] = "update files moved";
constexpr char kLogName[] = "campaign.log";
// Every seed ends within these: the wait and the run's own limit.
constexpr char kBounds[] = "/wait:5 /timeout:8";
constexpr DWORD kExitBoundMs = 60000;

enum class FileDraw { kAbsent, kSent, kNotToSend, kTooShort };

struct Draw {
  DeviceEmulatorConfig config;
  FileDraw files[kStageCount];
  bool renameDuringFirstImage = false;
  std::string description;
};

// Reproducible on every library: only the engine's own outputs are used.
class Dice {
 public:
  explicit Dice(unsigned seed) : m_engine(seed) {}
  unsigned Below(unsigned bound) { return static_cast<unsigned>(m_engine() % bound); }
  bool OneIn(unsigned n) { return Below(n) == 0; }

 private:
  std::mt19937 m_engine;
};

// The seed varies the first stage's length and every fourth stage's after it.
std::vector<Bytes> ImagesOf(unsigned seed) {
  return StageImages(
      [seed](int stage) -> size_t {
        switch (stage % 4) {
          case 0:
            return 6 * wire::kChunkBytes + seed % 700;
          case 1:
            return wire::kChunkBytes + 1;
          case 2:
            return 4;
          default:
            return 3000 + seed % 900;
        }
      },
      seed);
}

Draw DrawFor(unsigned seed) {
  Dice dice(seed);
  Draw draw;
  std::ostringstream said;
  DeviceEmulatorConfig& config = draw.config;
  const unsigned long long total = 1 + 4 * wire::kStartCommandBytes + 8 * wire::kChunkBytes;
  if (dice.OneIn(3)) {
    config.replyDelayMs = 200 + dice.Below(1500);
    said << " reply late " << config.replyDelayMs << " ms;";
  }
  if (dice.OneIn(10)) {
    config.emptyReply = true;
    said << " empty reply;";
  }
  if (dice.OneIn(3)) {
    config.readDelayMs = 1 + dice.Below(2);
    said << " reads " << config.readDelayMs << " ms apart;";
  }
  if (dice.OneIn(3)) {
    config.holdAfterBytes = 2 + dice.Below(static_cast<unsigned>(total));
    config.holdMs = 200 + dice.Below(1500);
    said << " pauses " << config.holdMs << " ms after " << config.holdAfterBytes << " bytes;";
  }
  if (dice.OneIn(4)) {
    config.startDelayMs = 100 + dice.Below(1500);
    said << " start command taken after " << config.startDelayMs << " ms;";
  }
  if (dice.OneIn(6)) {
    config.refusePipe00Open = 2 + dice.Below(4);
    said << " refuses PIPE00 open " << config.refusePipe00Open << ";";
  }
  if (dice.OneIn(6)) {
    config.breakPipe00Open = 2 + dice.Below(4);
    said << " breaks PIPE00 open " << config.breakPipe00Open << ";";
  }
  if (dice.OneIn(6)) {
    config.unplugAfterBytes = 2 + dice.Below(static_cast<unsigned>(total));
    said << " unplugged after " << config.unplugAfterBytes << " bytes;";
  }
  if (dice.OneIn(8)) {
    config.stallAfterBytes = 2 + dice.Below(static_cast<unsigned>(total));
    said << " stalls after " << config.stallAfterBytes << " bytes;";
  }
  said << " files:";
  for (FileDraw& file : draw.files) {
    const unsigned roll = dice.Below(10);
    file = roll < 2                    ? FileDraw::kAbsent
           : roll < 3                  ? FileDraw::kNotToSend
           : roll < 4 && dice.OneIn(2) ? FileDraw::kTooShort
                                       : FileDraw::kSent;
    const char* names[] = {"absent", "sent", "flag0", "short"};
    said << " " << names[static_cast<int>(file)];
  }
  if (draw.files[0] == FileDraw::kSent && dice.OneIn(5)) {
    draw.renameDuringFirstImage = true;
    // Held inside the first image long enough for the rename.
    config.holdAfterBytes = 1 + wire::kStartCommandBytes + wire::kChunkBytes;
    config.holdMs = 2000;
    said << "; folder renamed during the first image";
  }
  draw.description = said.str();
  return draw;
}

Bytes FileOf(FileDraw draw, const Bytes& image, unsigned seed) {
  switch (draw) {
    case FileDraw::kAbsent:
      return {};
    case FileDraw::kSent:
      return image;
    case FileDraw::kNotToSend:
      return MakeImage(100, seed, 0);
    case FileDraw::kTooShort:
      return Truncated(image, 1000);
  }
  return {};
}

std::vector<unsigned> CampaignSeeds() {
  char text[64] = {};
  const DWORD length = ::GetEnvironmentVariableA(kSeedsVariable, text, sizeof text);
  if (length == 0 || length >= sizeof text) {
    return std::vector<unsigned>(std::begin(kSuiteSeeds), std::end(kSuiteSeeds));
  }
  char* rest = nullptr;
  const unsigned long first = std::strtoul(text, &rest, 10);
  const unsigned long last = *rest == '-' ? std::strtoul(rest + 1, nullptr, 10) : first;
  std::vector<unsigned> seeds;
  for (unsigned long seed = first; seed <= last; ++seed)
    seeds.push_back(static_cast<unsigned>(seed));
  return seeds;
}

class RandomFaultCampaign : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomFaultCampaign, HoldsItsOneInvariant) {
  const unsigned seed = GetParam();
  const Draw draw = DrawFor(seed);
  SCOPED_TRACE("seed " + std::to_string(seed) + ":" + draw.description);
  UpdateSession session(draw.config);
  const std::string folder = session.folder.InCurrentFolder(kFilesFolder);
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::vector<Bytes> images = ImagesOf(seed);
  // What the device would hold after a good run: the request, then each file
  // that is there and to be sent, up to the first that fails its check.
  Bytes planned = wire::Request();
  bool checksPass = true;
  for (int stage = 0; stage < kStageCount; ++stage) {
    const Bytes file = FileOf(draw.files[stage], images[stage], seed + 10 + stage);
    if (file.empty()) continue;
    ASSERT_TRUE(WriteBytes(folder + "\\" + kUpdateStages[stage].fileName, file));
    if (draw.files[stage] == FileDraw::kTooShort) checksPass = false;
    if (checksPass && draw.files[stage] == FileDraw::kSent) {
      planned = Concat({planned, wire::OnTheWire(file)});
    }
  }
  ASSERT_TRUE(session.device.Start());
  ASSERT_TRUE(session.app.Start(session.folder.Launch(
      std::string("/auto /folder:\"") + kFilesFolder + "\" /log:" + kLogName + " " + kBounds)));
  if (draw.renameDuringFirstImage &&
      session.device.WaitForTotalBytes(draw.config.holdAfterBytes, kExitBoundMs)) {
    ::MoveFileA(folder.c_str(), session.folder.InCurrentFolder(kMovedFolder).c_str());
  }
  ASSERT_TRUE(uidriver::WaitUntil([&] { return !session.app.IsRunning(); }, kExitBoundMs));
  const DWORD code = *session.app.WaitForExit(0);
  const std::string log = ReadText(session.folder.InCurrentFolder(kLogName));
  const Bytes held = session.device.Bytes();
  // For the campaign's report: the end, and how soon the device answered.
  std::string reply;
  const size_t replied = log.find(" ms after the request");
  if (replied != std::string::npos) {
    const size_t from = log.rfind(", ", replied) + 2;
    reply = "; reply after " + log.substr(from, replied - from) + " ms";
  }
  std::cout << "seed " << seed << ":" << draw.description << " -> exit " << code << reply << "\n";

  // Never a byte twice, never out of order.
  ASSERT_LE(held.size(), planned.size()) << log;
  EXPECT_TRUE(std::equal(held.begin(), held.end(), planned.begin())) << log;
  // Every end names itself: a row of the table with this exit code.
  bool named = false;
  for (const EndRow& row : kEndTable) {
    if (row.scope == EndScope::kStage || static_cast<DWORD>(row.exitCode) != code) continue;
    named = named || log.find(std::string("unattended update ended: ") + row.logWords +
                              "; exit code " + std::to_string(code)) != std::string::npos;
  }
  EXPECT_TRUE(named) << log;
  // Complete only with every planned byte.
  const bool complete = log.find(EndRowOf(RunEnd::kComplete).logWords) != std::string::npos;
  EXPECT_EQ(code == 0, complete) << log;
  if (code == 0) {
    EXPECT_EQ(held, planned) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFaultCampaign, ::testing::ValuesIn(CampaignSeeds()),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

}  // namespace
