#pragma once
// The /report file: one JSON object per run on a line of its own (JSON
// Lines), appended and flushed as the run ends. Lines already there are
// never rewritten: the file is opened for appending only, once, and held
// until the program ends, shared for reading so that a bench script can
// follow it.
#include <map>
#include <string>

#include "base/UniqueResource.h"
#include "records/RunRecord.h"
#include "update/Sha256.h"

class RunReport {
 public:
  // Opens (or makes) the file at `path`, UTF-8; false when it cannot be.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_file.valid(); }

  // Appends the run's line and flushes it; the files of its stages are
  // hashed here, from `record.folder`.
  void Append(const RunRecord& record);

  // The line, without its end, as Append writes it.
  std::string LineOf(const RunRecord& record);

 private:
  // The SHA-256 of a stage's file; empty when it cannot be read or is no
  // longer the file whose image went to the device. A file unchanged since
  // its last hash (same size and write time) is not read again: a bench
  // sends the same files to every device.
  std::string HashOf(const std::string& path, const StageRecord& stage);

  struct KnownHash {
    FileStamp stamp;
    std::string hex;
  };

  UniqueHandle m_file;
  Sha256 m_sha256;
  std::map<std::string, KnownHash> m_known;
};
