#include "files/LogFileOpen.h"

#include <vector>

#include "files/Utf8Path.h"

namespace {
// Appends only; the attributes are read to check what was opened. Shared for
// reading, so that support can look while the program runs.
constexpr DWORD kAccess = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES;
// Cutting a file back (SetEndOfFile) needs the right to write anywhere in it.
constexpr DWORD kCutBackAccess = kAccess | FILE_WRITE_DATA;
// The link itself, never what it names.
constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr wchar_t kSeparator = L'\\';

HANDLE Open(const std::wstring& path, DWORD disposition, LogFileUse use) {
  const DWORD access = use == LogFileUse::kAppendAndCutBack ? kCutBackAccess : kAccess;
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, kFlags,
                       nullptr);
}

// The file that `handle` has open, as the system resolves it; empty when it
// cannot tell.
std::wstring FinalPath(HANDLE handle) {
  std::vector<wchar_t> path(MAX_PATH);
  DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                         FILE_NAME_NORMALIZED);
  }
  return length > 0 && length < path.size() ? std::wstring(path.data(), length) : std::wstring();
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The opened file is the one its folder holds under the name asked for, and
// not another that a link led to; true when the system cannot tell. (Some
// systems follow a file's symbolic link even when asked for the link.)
bool ReachedThroughItsFolder(HANDLE file, const std::wstring& path) {
  const size_t separator = path.find_last_of(kSeparator);
  if (separator == std::wstring::npos) return true;
  UniqueHandle folder(::CreateFileW(path.substr(0, separator + 1).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return true;
  std::wstring folderPath = FinalPath(folder.get());
  const std::wstring filePath = FinalPath(file);
  if (folderPath.empty() || filePath.empty()) return true;
  if (folderPath.back() != kSeparator) folderPath += kSeparator;
  return SameName(filePath, folderPath + path.substr(separator + 1));
}

LogFileRefusal Check(HANDLE file, const std::wstring& path) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return LogFileRefusal::kDevice;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return LogFileRefusal::kCannotOpen;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return LogFileRefusal::kLink;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return LogFileRefusal::kFolder;
  if (info.nNumberOfLinks > 1) return LogFileRefusal::kManyNames;
  if (!ReachedThroughItsFolder(file, path)) return LogFileRefusal::kLink;
  return LogFileRefusal::kNone;
}
}  // namespace

LogFileRefusal OpenLogFile(const std::string& path, UniqueHandle& file, LogFileUse use) {
  file.reset();
  std::wstring wide;
  if (!WideFromUtf8(path.c_str(), wide)) return LogFileRefusal::kCannotOpen;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? LogFileRefusal::kLink
                                                       : LogFileRefusal::kFolder;
  }
  UniqueHandle opened(Open(wide, OPEN_EXISTING, use));
  if (!opened && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    // A new file only: never made through a link that names a missing one.
    opened.reset(Open(wide, CREATE_NEW, use));
  }
  if (!opened) return LogFileRefusal::kCannotOpen;
  const LogFileRefusal refusal = Check(opened.get(), wide);
  if (refusal == LogFileRefusal::kNone) file = std::move(opened);
  return refusal;
}

const char* LogFileRefusalText(LogFileRefusal refusal) {
  switch (refusal) {
    case LogFileRefusal::kNone:
      return "usable";
    case LogFileRefusal::kCannotOpen:
      return "it cannot be opened for writing";
    case LogFileRefusal::kLink:
      return "it is a link or junction";
    case LogFileRefusal::kFolder:
      return "it is a folder";
    case LogFileRefusal::kDevice:
      return "it is a device, not a file";
    case LogFileRefusal::kManyNames:
      return "the file has more than one name (hard links)";
  }
  return "";
}
