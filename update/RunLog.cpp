/*
 * Writes timestamped lines to the run log. Each public method formats one event and hands it to
 * Append, which first copies the line to the /log file if one is set. Append then rotates the main
 * file if it is full, opens it for append (making its folder if missing), writes and closes it.
 * Most lines go through Line, which cuts them at kLineBytes; paths and word lists are joined whole
 * instead.
 */
#include "update/RunLog.h"

#include <shlobj.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "base/UniqueResource.h"
#include "files/Utf8Path.h"

namespace {
constexpr char kLogFolder[] = "\\Quelvo";
constexpr char kLogFile[] = "\\update.log";
// Line's buffer: a formatted line keeps at most 599 bytes plus its terminator, and anything longer
// is cut.
constexpr size_t kLineBytes = 600;

// Local time to the millisecond, 23 characters, which fit the 32-byte buffer.
std::string Timestamp() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

// OPEN_ALWAYS makes the file when it is missing, and FILE_APPEND_DATA puts every write at its end.
UniqueHandle OpenForAppend(const std::string& path) {
  // Shared for reading, so that support can look while the program runs.
  return UniqueHandle(CreateFileUtf8(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL));
}

void WriteLine(HANDLE file, const std::string& line) {
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// One line, cut where the text itself would be too long for support to read.
std::string Line(const char* format, ...) {
  char text[kLineBytes];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf ends the text with a terminator even when it cuts it.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}
}  // namespace

// Empty, which makes a RunLog log nothing, when the system has no such folder or its name cannot
// be turned into UTF-8.
std::string RunLog::DefaultPath() {
  wchar_t folder[MAX_PATH];
  std::string utf8;
  if (::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) !=
          S_OK ||
      !Utf8FromWide(folder, std::wcslen(folder), utf8)) {
    return {};
  }
  return utf8 + kLogFolder + kLogFile;
}

void RunLog::RunStarted(const char* version) { Append(Line("run started, Quelvo %s", version)); }

void RunLog::ChecksumsChecked(const char* words) {
  // Whole: the list's path may be long.
  Append(std::string("checksum list: ") + words);
}

void RunLog::PowerChecked(const char* words) { Append(Line("power: %s", words)); }

void RunLog::DeviceReplied(const unsigned char* reply, size_t size, unsigned replyMs) {
  std::string hex;
  // Each byte becomes two upper-case hex digits, with a space before all but the first: a reply of
  // 0x1A, 0x02 gives "1A 02".
  for (size_t i = 0; i < size; ++i) hex += Line(i == 0 ? "%02X" : " %02X", reply[i]);
  Append("device reply: " + hex + Line(", %u ms after the request", replyMs));
}

void RunLog::StageEnded(const char* fileName, unsigned long long fileBytes, const char* outcome,
                        unsigned long long bytesSent, double seconds) {
  Append(Line("stage %s, %llu bytes: %s; %llu bytes sent in %.2f s", fileName, fileBytes, outcome,
              bytesSent, seconds));
}

void RunLog::MessageShown(const char* text) { Append(Line("message box: \"%s\"", text)); }

void RunLog::SwitchesIgnored(const std::vector<std::string>& words) {
  if (words.empty()) return;
  // Whole, whatever their length: a line is cut at kLineBytes.
  std::string line = "command line: not known, passed over:";
  for (const std::string& word : words) line += ' ' + word;
  Append(line);
}

void RunLog::EndTextShown(const char* text) { Append(Line("shown: \"%s\"", text)); }

void RunLog::MessageNotShown(const char* text) {
  Append(Line("message, no box (unattended): \"%s\"", text));
}

void RunLog::UnattendedStarted(const char* folder, unsigned waitSeconds, unsigned timeoutSeconds) {
  // A limit of 0 is written as no limit rather than as 0 s.
  const std::string limit =
      timeoutSeconds ? Line("the run may take up to %u s", timeoutSeconds) : "the run has no limit";
  // The folder whole, whatever its length: a line is cut at kLineBytes.
  Append(std::string("unattended update: files from \"") + folder + "\"; " +
         Line("waits up to %u s for the device; %s", waitSeconds, limit.c_str()));
}

void RunLog::UnattendedEnded(const char* how, int exitCode, const char* meaning) {
  Append(Line("unattended update ended: %s; exit code %d, %s", how, exitCode, meaning));
}

void RunLog::RunEnded(const char* how) { Append(Line("run ended: %s", how)); }

void RunLog::ReportNotWritten(const char* path, const char* how) {
  // Joined, not formatted: a path may be longer than a formatted line.
  Append(std::string("the run's report line could not be written to ") + path + ": " + how);
}

void RunLog::ConsoleBreak(const char* what) {
  Append(Line("the starter's console sent %s: taken as a close of the dialog", what));
}

void RunLog::ConsoleLinesDropped(unsigned count) {
  Append(Line("console lines dropped, nobody read them: %u", count));
}

// Rotates only at kRotateBytes (1 MiB) or more, renaming the file to its path plus ".old" and
// replacing any earlier old copy. A size that cannot be read, or a path that cannot be made wide,
// leaves the file as it is.
void RunLog::RotateIfFull() {
  unsigned long long size = 0;
  if (!FileSizeUtf8(m_path.c_str(), size) || size < kRotateBytes) return;
  std::wstring path;
  std::wstring oldPath;
  if (!WideFromUtf8(m_path.c_str(), path) ||
      !WideFromUtf8((m_path + kOldSuffix).c_str(), oldPath)) {
    return;
  }
  ::MoveFileExW(path.c_str(), oldPath.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// The /log copy comes first and is never rotated, so it gets the line even when m_path is empty.
void RunLog::Append(const std::string& text) {
  const std::string line = Timestamp() + "  " + text + "\r\n";
  if (m_also) WriteLine(m_also.get(), line);
  if (m_path.empty()) return;
  // Rotated before the open, so once the old file has reached the size, the new line starts a
  // fresh file.
  RotateIfFull();
  UniqueHandle file = OpenForAppend(m_path);
  // Only a missing folder is mended: the log's own folder is made and the open is tried once more.
  // If its parent is missing too, CreateDirectoryW fails and the line is dropped.
  if (!file && ::GetLastError() == ERROR_PATH_NOT_FOUND) {
    // The log's own folder, made once it is needed; never a deeper one.
    std::wstring folder;
    if (WideFromUtf8(m_path.substr(0, m_path.find_last_of('\\')).c_str(), folder) &&
        ::CreateDirectoryW(folder.c_str(), nullptr)) {
      file = OpenForAppend(m_path);
    }
  }
  if (file) WriteLine(file.get(), line);
}
