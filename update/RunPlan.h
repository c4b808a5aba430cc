#pragma once
// What a run will do, fixed as it starts: for each stage, whether its file
// is there and the full path by which it will be read. A file that appears
// later is not sent; one that was there and is gone or unreadable when its
// stage comes ends the run ("1023"), never skipped.
#include <string>

#include "update/UpdateStages.h"

struct PlannedStage {
  bool present = false;
  // Full, of any length; UTF-8.
  std::string path;
};

struct RunPlan {
  PlannedStage stages[kStageCount];

  // `folder`: full, UTF-8, of any length; empty names nothing (every stage
  // absent).
  static RunPlan Fix(const std::string& folder);
  bool AnyPresent() const;
};

// The full path of `fileName` in `folder`: one separator between them,
// however the folder ends. Never a bare name, never cut.
std::string UpdateFilePath(const std::string& folder, const char* fileName);
