#pragma once
// The user's own log file (/log:) and a bench's report file (/report:), each
// opened once when the program starts and kept open for its life. The
// program may run as an administrator or as the system account with such a
// file in a folder that others can write: a link,
// junction or second name planted there would make it write into any file
// it names. Such a path is refused before a byte is written, and a path
// that names nothing yet is made as a new file, never through a link.
#include <windows.h>

#include <string>

#include "base/UniqueResource.h"

enum class LogFileRefusal {
  kNone,
  kCannotOpen,
  kLink,  // a symbolic link, junction or other reparse point
  kFolder,
  kDevice,     // a console, port, pipe or other device
  kManyNames,  // a file with more than one link (hard links)
};

// What the opened file is for: appending only (the system puts every write
// at its end), or also cutting back what its own last write left half done
// (the writer then places each write at the end itself).
enum class LogFileUse { kAppend, kAppendAndCutBack };

// Opens `path` (UTF-8, full) for `use` into `file`; kNone when it may be
// used.
LogFileRefusal OpenLogFile(const std::string& path, UniqueHandle& file,
                           LogFileUse use = LogFileUse::kAppend);

// "a link or junction"..., for the box and the log.
const char* LogFileRefusalText(LogFileRefusal refusal);
