#pragma once
// The /report file: one JSON object per run on a line of its own (JSON
// Lines), appended and flushed as the run ends. Lines already there are
// never rewritten: the file is opened once and held until the program ends,
// shared for reading so that a bench script can follow it, and each line
// goes after the last. A line is there whole or not at all: one that could
// be written only in part (a full disk) is cut off again, so that the next
// line does not run on from it and the file still parses.
#include <string>

#include "base/UniqueResource.h"
#include "files/LogFileOpen.h"
#include "records/ReportFileCalls.h"
#include "records/RunRecord.h"

class RunReport {
 public:
  // Opens (or makes) the file at `path`, UTF-8, through the checked open of
  // the /log file: a link, folder, device or second name is refused as it
  // is there, since a run may append device-provided text to it with rights
  // its folder's other writers lack. kNone when it is open.
  LogFileRefusal Open(const std::string& path);
  bool IsOpen() const { return m_file.valid(); }

  // Appends the run's line and flushes it. Each stage's hash is the one its
  // image was taken with: the files are not read again. False when the line
  // is not on the disk whole; what went out of it is cut off again, or when
  // even that fails, the file is let go so that no line runs on from it.
  bool Append(const RunRecord& record);

  // The seam for the file calls; the real ones unless a test gives others.
  void UseCalls(ReportFileCalls& calls) { m_calls = &calls; }

  // The line, without its end, as Append writes it.
  static std::string LineOf(const RunRecord& record);

 private:
  // Writes all of `line` at the file's pointer, in as many writes as it
  // takes; false at the first that fails or takes nothing.
  bool WriteWhole(const std::string& line);

  UniqueHandle m_file;
  ReportFileCalls* m_calls = &ReportFileCalls::Real();
};
