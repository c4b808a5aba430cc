#pragma once
// The /report file: one JSON object per run on a line of its own (JSON
// Lines), appended and flushed as the run ends. Lines already there are
// never rewritten: the file is opened for appending only, once, and held
// until the program ends, shared for reading so that a bench script can
// follow it.
#include <string>

#include "base/UniqueResource.h"
#include "files/LogFileOpen.h"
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
  // image was taken with: the files are not read again.
  void Append(const RunRecord& record);

  // The line, without its end, as Append writes it.
  static std::string LineOf(const RunRecord& record);

 private:
  UniqueHandle m_file;
};
