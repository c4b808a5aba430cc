/*
 * Makes one image per stage from a payload-size rule and consecutive seeds, and writes them under
 * the stage table's file names. An empty image leaves that stage's file unwritten.
 */
#include "harness/session/StageImages.h"

#include "harness/session/UpdateImages.h"
#include "harness/support/TestFiles.h"
#include "update/UpdateStages.h"

namespace {
// The payloads EveryStageImage goes through, stage after stage.
const size_t kPayloadCycle[] = {kFirstStagePayload, wire::kChunkBytes + 1, 4, 3000};
// Four entries, so the payload sizes repeat from the fifth stage on.
constexpr int kCycleLength = sizeof kPayloadCycle / sizeof kPayloadCycle[0];
}  // namespace

std::vector<Bytes> StageImages(const std::function<size_t(int stage)>& payloadOf,
                               unsigned firstSeed) {
  std::vector<Bytes> images;
  for (int stage = 0; stage < kStageCount; ++stage) {
    images.push_back(MakeImage(payloadOf(stage), firstSeed + static_cast<unsigned>(stage)));
  }
  return images;
}

std::vector<Bytes> EveryStageImage() {
  // For example, stage 5 takes entry 5 % 4 = 1, a chunk and a byte, with seed 1 + 5 = 6.
  return StageImages([](int stage) { return kPayloadCycle[stage % kCycleLength]; }, 1);
}

bool WriteStageImages(const std::string& folder, const std::vector<Bytes>& images) {
  // Images past the stage count are ignored; a shorter list writes only the stages it has.
  for (size_t stage = 0; stage < images.size() && stage < kStageCount; ++stage) {
    // An empty image is skipped, so a test can leave one stage's file absent.
    if (images[stage].empty()) continue;
    if (!WriteBytes(folder + "\\" + kUpdateStages[stage].fileName, images[stage])) return false;
  }
  return true;
}
