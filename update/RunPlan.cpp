#include "update/RunPlan.h"

#include "files/Utf8Path.h"

namespace {
// Only a path that names nothing counts as absent: one that is there but
// cannot be opened (held, a folder, no access) is in the plan and fails its
// stage when it comes.
bool NamesNothing(const std::string& path) {
  if (FileAttributesUtf8(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
}  // namespace

std::string UpdateFilePath(const std::string& folder, const char* fileName) {
  const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
  return folder + (separated ? "" : "\\") + fileName;
}

RunPlan RunPlan::Fix(const std::string& folder) {
  RunPlan plan;
  if (folder.empty()) return plan;
  for (int stage = 0; stage < kStageCount; ++stage) {
    PlannedStage& planned = plan.stages[stage];
    planned.path = UpdateFilePath(folder, kUpdateStages[stage].fileName);
    planned.present = !NamesNothing(planned.path);
  }
  return plan;
}

bool RunPlan::AnyPresent() const {
  for (const PlannedStage& stage : stages) {
    if (stage.present) return true;
  }
  return false;
}
