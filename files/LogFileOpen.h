#pragma once
// The user's own log file (/log:), opened once when the program starts and
// kept open for its life. The program may run as an administrator or as the
// system account with the log in a folder that others can write: a link,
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

// Opens `path` (UTF-8, full) for appending into `file`; kNone when it may be
// used.
LogFileRefusal OpenLogFile(const std::string& path, UniqueHandle& file);

// "a link or junction"..., for the box and the log.
const char* LogFileRefusalText(LogFileRefusal refusal);
