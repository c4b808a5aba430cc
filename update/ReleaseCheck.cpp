#include "update/ReleaseCheck.h"

#include "files/Utf8Path.h"

namespace {
constexpr char kNoListWords[] = "none";
}  // namespace

bool ReleaseCheck::Refuse(RunEnd end, const std::string& subject, const std::string& words) {
  m_end = end;
  m_subject = subject;
  m_words = words;
  return false;
}

bool ReleaseCheck::Check(const ChecksumRule& rule, const std::string& folder, const RunPlan& plan) {
  m_end = RunEnd::kComplete;
  m_subject.clear();
  m_listUsed = false;
  const bool named = !rule.listPath.empty();
  m_listPath = named ? rule.listPath : UpdateFilePath(folder, kChecksumListName);
  const bool there = FileAttributesUtf8(m_listPath.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!there && !named && !rule.required) {
    m_words = kNoListWords;
    return true;
  }
  if (!there) {
    return Refuse(RunEnd::kChecksumListMissing, m_listPath, m_listPath + ": required, not there");
  }
  if (!m_list.Load(m_listPath.c_str())) {
    const std::string at =
        m_list.RefusedLine() ? m_listPath + ":" + std::to_string(m_list.RefusedLine()) : m_listPath;
    return Refuse(RunEnd::kChecksumListRefused, at,
                  m_listPath + ": refused, " + m_list.RefusalWords());
  }
  m_listUsed = true;
  // The names first: a release copied in part is told before any file is read.
  if (!CheckNames(plan) || !CheckHashes(plan)) return false;
  m_words = m_listPath + ": every update file matches";
  return true;
}

bool ReleaseCheck::CheckNames(const RunPlan& plan) {
  for (int stage = 0; stage < kStageCount; ++stage) {
    const char* name = kUpdateStages[stage].fileName;
    const bool listed = m_list.DigestOf(name) != nullptr;
    if (plan.stages[stage].present && !listed) {
      return Refuse(RunEnd::kNotInChecksumList, name, m_listPath + ": " + name + " is not listed");
    }
    if (!plan.stages[stage].present && listed) {
      return Refuse(RunEnd::kListedFileAbsent, name,
                    m_listPath + ": " + name + " is listed and not in the folder");
    }
  }
  return true;
}

bool ReleaseCheck::CheckHashes(const RunPlan& plan) {
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (!plan.stages[stage].present) continue;
    const char* name = kUpdateStages[stage].fileName;
    std::string hex;
    if (!m_sha256.OfFile(plan.stages[stage].path.c_str(), hex)) {
      return Refuse(RunEnd::kFileUnreadable, name,
                    m_listPath + ": " + name + " cannot be read to be checked");
    }
    if (hex != *m_list.DigestOf(name)) {
      return Refuse(RunEnd::kChecksumDiffers, name,
                    m_listPath + ": " + name + " differs (SHA-256 " + hex + ")");
    }
  }
  return true;
}

const std::string* ReleaseCheck::DigestOf(int stage) const {
  if (!m_listUsed) return nullptr;
  return m_list.DigestOf(kUpdateStages[stage].fileName);
}
