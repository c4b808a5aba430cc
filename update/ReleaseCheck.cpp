/*
 * Checks an update release against its checksum list. Check finds the list's path, decides whether
 * a list is asked for, loads it, then compares names before hashes; each refusal goes through
 * Refuse, which records the end, subject and words and returns false. CheckWhilePumping runs Check
 * on a worker thread while the dialog's messages are pumped. On a stop it sets m_letGo for the
 * hashing and waits for the worker. DigestOf answers only after a list has been loaded.
 */
#include "update/ReleaseCheck.h"

#include "files/Utf8Path.h"
#include "framework/WorkerThread.h"

namespace {
constexpr char kNoListWords[] = "none";

// The caller's, lent to the worker until it ends: the caller waits for it.
struct CheckJob {
  ReleaseCheck* check;
  const ChecksumRule* rule;
  const std::string* folder;
  const RunPlan* plan;
  bool passed = false;
};

UINT __cdecl CheckThread(LPVOID param) {
  CheckJob& job = *static_cast<CheckJob*>(param);
  job.passed = job.check->Check(*job.rule, *job.folder, *job.plan);
  return 0;
}

ReleaseCheck::Outcome OutcomeOf(bool passed) {
  return passed ? ReleaseCheck::Outcome::kPassed : ReleaseCheck::Outcome::kRefused;
}

std::string ListPathOf(const ChecksumRule& rule, const std::string& folder) {
  // An empty listPath means SHA256SUMS in the update folder.
  return rule.listPath.empty() ? UpdateFilePath(folder, kChecksumListName) : rule.listPath;
}

bool IsThere(const std::string& path) {
  return FileAttributesUtf8(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A list named or required is looked at even when it is not there.
bool ListAsked(const ChecksumRule& rule, bool there) {
  // For example, an absent default list that is not required is not asked for, and Check passes
  // with the words "none".
  return there || !rule.listPath.empty() || rule.required;
}
}  // namespace

bool ReleaseCheck::Refuse(RunEnd end, const std::string& subject, const std::string& words) {
  m_end = end;
  m_subject = subject;
  m_words = words;
  return false;
}

bool ReleaseCheck::Check(const ChecksumRule& rule, const std::string& folder, const RunPlan& plan) {
  // Every field is reset, so each call stands alone; m_words is set on every path out.
  m_end = RunEnd::kComplete;
  m_subject.clear();
  m_listUsed = false;
  m_listPath = ListPathOf(rule, folder);
  const bool there = IsThere(m_listPath);
  if (!ListAsked(rule, there)) {
    m_words = kNoListWords;
    return true;
  }
  if (!there) {
    // Reached only when the list is named or required.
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

ReleaseCheck::Outcome ReleaseCheck::CheckWhilePumping(const ChecksumRule& rule,
                                                      const std::string& folder,
                                                      const RunPlan& plan, MessagePump& pump,
                                                      const bool& stop) {
  // Without a list nothing is read: no worker, and no message is taken
  // before the identification request.
  if (!ListAsked(rule, IsThere(ListPathOf(rule, folder)))) {
    // Check looks for the list again itself.
    return OutcomeOf(Check(rule, folder, plan));
  }
  m_letGo.store(false, std::memory_order_relaxed);
  // The job lives on this stack: every path below waits for the worker's end before returning.
  CheckJob job{this, &rule, &folder, &plan};
  UniqueHandle worker = AfxBeginThread(CheckThread, &job);
  // Without a thread, here: the window waits, the release is still checked.
  if (!worker) return OutcomeOf(Check(rule, folder, plan));
  bool ended = false;
  while (!ended && !stop) ended = pump.PumpOnce(worker.get(), INFINITE);
  // job.passed is read only after the thread has ended, when it has written it.
  if (ended) return OutcomeOf(job.passed);
  // m_letGo is the stop flag CheckHashes passes to m_sha256.OfFile.
  m_letGo.store(true, std::memory_order_release);
  // The worker touches nothing of the dialog's: the wait cannot hold it.
  ::WaitForSingleObject(worker.get(), INFINITE);
  // kStopped is returned whatever the worker recorded before it stopped.
  return Outcome::kStopped;
}

bool ReleaseCheck::CheckNames(const RunPlan& plan) {
  for (int stage = 0; stage < kStageCount; ++stage) {
    const char* name = kUpdateStages[stage].fileName;
    // A non-null digest means the name is in the list.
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

// Runs only after CheckNames passed, so each present stage's name is listed and the DigestOf
// dereference below is never null.
bool ReleaseCheck::CheckHashes(const RunPlan& plan) {
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (!plan.stages[stage].present) continue;
    const char* name = kUpdateStages[stage].fileName;
    std::string hex;
    if (!m_sha256.OfFile(plan.stages[stage].path.c_str(), hex, &m_letGo)) {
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
  // Null after a refusal before or during the list's load, and when no list was asked for.
  if (!m_listUsed) return nullptr;
  return m_list.DigestOf(kUpdateStages[stage].fileName);
}
