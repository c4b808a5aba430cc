/*
 * Writes the demo folder: one update file per stage, each with that stage's demo payload size and
 * a seed of its own.
 */
#include "harness/session/DemoImages.h"

#include "harness/session/UpdateImages.h"

namespace {
constexpr unsigned kFirstSeed = 1;
}  // namespace

bool WriteDemoImages(const std::string& folder) {
  for (int stage = 0; stage < kStageCount; ++stage) {
    const std::string path = folder + "\\" + kUpdateStages[stage].fileName;
    // Stage N gets seed N + 1, so every file's bytes differ; the first file not written whole
    // stops the loop.
    if (!WriteImageFile(path, kDemoPayloadBytes[stage], kFirstSeed + stage)) return false;
  }
  return true;
}
