#pragma once
// The release checked against its checksum list before the device hears
// anything: every update file of the run's plan must be listed and match its
// SHA-256, and every update file the list names must be there (a release
// copied in part). Names the list gives other files are passed over: a
// release's list may name its notes too. The list is SHA256SUMS in the
// update folder, or the file the command line names; without one and
// without the rule that asks for one, nothing is checked.
#include <windows.h>

#include <atomic>
#include <string>

#include "framework/MessagePump.h"
#include "update/ChecksumList.h"
#include "update/RunEnd.h"
#include "update/RunPlan.h"
#include "update/Sha256.h"

struct ChecksumRule {
  // No update without a list.
  bool required = false;
  // Full, UTF-8; empty: kChecksumListName in the update folder. A list named
  // here is required.
  std::string listPath;
};

constexpr char kChecksumListName[] = "SHA256SUMS";

class ReleaseCheck {
 public:
  enum class Outcome { kPassed, kRefused, kStopped };

  // False when the run must end before the identification: End() names the
  // row, Subject() what its text names.
  bool Check(const ChecksumRule& rule, const std::string& folder, const RunPlan& plan);
  // Check on a worker thread while `pump` dispatches the dialog's messages:
  // the hashes take about 0.3 s per 64 MiB, more on a slow disk or share,
  // and the window must go on answering. kStopped when `stop` is set first:
  // the worker stops at its next piece and is waited for.
  Outcome CheckWhilePumping(const ChecksumRule& rule, const std::string& folder,
                            const RunPlan& plan, MessagePump& pump, const bool& stop);

  bool ListUsed() const { return m_listUsed; }
  // The list looked for, used or not.
  const std::string& ListPath() const { return m_listPath; }
  RunEnd End() const { return m_end; }
  // The file's name, or the list's path (with ":line" when a line refused it).
  const std::string& Subject() const { return m_subject; }
  // What the list said, for the log, the report and the console.
  const std::string& Words() const { return m_words; }
  // The digest the list gives `stage`'s file; null when no list was used.
  const std::string* DigestOf(int stage) const;

 private:
  bool Refuse(RunEnd end, const std::string& subject, const std::string& words);
  bool CheckNames(const RunPlan& plan);
  bool CheckHashes(const RunPlan& plan);

  ChecksumList m_list;
  Sha256 m_sha256;
  // Set on the caller's thread to stop the worker's hashes at their next piece.
  std::atomic<bool> m_letGo{false};
  bool m_listUsed = false;
  std::string m_listPath;
  RunEnd m_end = RunEnd::kComplete;
  std::string m_subject;
  std::string m_words;
};
