#pragma once
// The decoded text table, kept until its file changes (its size or its last
// write time): the table is read and decoded once, however often a text is
// looked up, and the presence watch looks one up at every probe. Shared by
// the threads that look texts up; each lookup holds the lock while it reads.
#include <windows.h>

#include <mutex>
#include <string>

#include "text/IniTable.h"
#include "text/TextEncoding.h"

class LangTableCache {
 public:
  enum class Result {
    kFound,
    kMissing,     // no such file, section or key
    kUnreadable,  // the file is there but could not be read or is too large
  };

  // One value of the table at `path` (UTF-8); `encoding` gets the table's.
  Result Find(const char* path, const char* section, const char* key, std::wstring& value,
              TextEncoding& encoding);

  // How often a table was read, since the program started.
  unsigned long Reads() const;

  // A larger table is not decoded: it is left to the platform's reader.
  static constexpr ULONGLONG kLargestDecodedTable = 64 * 1024 * 1024;

 private:
  // False when the file could not be read whole.
  bool Load(const char* path, const WIN32_FILE_ATTRIBUTE_DATA& stamp);

  mutable std::mutex m_lock;
  bool m_loaded = false;
  std::string m_path;
  ULONGLONG m_size = 0;
  FILETIME m_written = {};
  TextEncoding m_encoding = TextEncoding::kCodePage;
  IniTable m_table;
  unsigned long m_reads = 0;
};
