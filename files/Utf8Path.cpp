/*
 * Converts paths between the program's UTF-8 and the system's UTF-16, and wraps the path-taking
 * system calls so they take UTF-8. WideFromUtf8 and Utf8FromWide pass the strict-error flags, so
 * bad input fails the conversion. WideFromCall grows a buffer for calls that report the size they
 * need. WidePathFromUtf8 adds the long prefix to long full paths, and FileAttributesUtf8,
 * FileSizeUtf8 and CreateFileUtf8 go through it. The functions share no state.
 */
#include "files/Utf8Path.h"

#include <cstring>
#include <vector>

namespace {
// Longest path the wide calls take.
constexpr DWORD kLongPathSize = 32768;
// From this length on a full path goes in its long form: a folder's path
// must leave room for an 8.3 name within MAX_PATH, a file's need not, and
// one rule for both keeps it simple.
constexpr size_t kClassicPathLimit = MAX_PATH - 12;
constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

// Only the colon and the separator after it are checked; "C:file" is relative to that drive's
// current folder and so stays unprefixed.
bool IsDriveAbsolute(const std::wstring& path) {
  return path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

// Paths already starting "\\?\" or "\\.\" are left out, so they never get a second prefix.
bool IsUnc(const std::wstring& path) {
  return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' &&
         path[2] != L'.';
}

// Fills `wide` from a call that takes a buffer and its size in characters and
// returns the length written, or the size needed when it does not fit.
template <typename Call>
bool WideFromCall(Call call, std::wstring& wide) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // The three calls used here return the length without the terminator when it fits, so a value
    // below the buffer size means the text is whole; 0 means the call failed.
    const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return false;
    if (length < buffer.size()) {
      wide.assign(buffer.data(), length);
      return true;
    }
    // This bounds the loop: once the buffer is at the longest path, a result that still does not
    // fit is a failure.
    if (buffer.size() >= kLongPathSize) return false;
    // GetModuleFileNameW reports a cut path by filling the buffer.
    buffer.resize(length > buffer.size() ? length + 1 : kLongPathSize);
  }
}
}  // namespace

bool WideFromUtf8(const char* utf8, std::wstring& wide) {
  wide.clear();
  // A null or empty input gives an empty result and true; MultiByteToWideChar would fail on a
  // count of 0.
  if (!utf8 || !*utf8) return true;
  // An explicit length, not -1, keeps the terminator out of the count, so `wide` holds no trailing
  // null.
  const int size = static_cast<int>(std::strlen(utf8));
  // The first call only measures; the second writes into a buffer of exactly that size.
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, size, &wide[0], length) !=
      length) {
    wide.clear();
    return false;
  }
  return true;
}

bool Utf8FromWide(const wchar_t* wide, size_t length, std::string& utf8) {
  utf8.clear();
  // Zero characters give an empty result and true, since WideCharToMultiByte fails on a count of
  // 0.
  if (length == 0) return true;
  const int count = static_cast<int>(length);
  const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, count, nullptr, 0,
                                         nullptr, nullptr);
  if (size <= 0) return false;
  utf8.resize(static_cast<size_t>(size));
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, count, &utf8[0], size, nullptr,
                            nullptr) != size) {
    utf8.clear();
    return false;
  }
  return true;
}

bool Utf8FromWide(const std::wstring& wide, FixedText& utf8) {
  // Cleared first, so every failure below leaves `utf8` empty.
  utf8[0] = '\0';
  std::string converted;
  // The terminator needs a byte: a text of kFixedTextSize - 1 bytes fits, one of kFixedTextSize is
  // refused.
  if (!Utf8FromWide(wide.data(), wide.size(), converted) || converted.size() >= kFixedTextSize) {
    return false;
  }
  std::memcpy(utf8, converted.c_str(), converted.size() + 1);
  return true;
}

DWORD CurrentFolderUtf8(FixedText& folder) {
  folder[0] = '\0';
  std::wstring wide;
  std::string converted;
  if (!WideFromCall(
          [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); }, wide) ||
      !Utf8FromWide(wide.data(), wide.size(), converted) || converted.empty()) {
    return 0;
  }
  // GetCurrentDirectoryA reports a folder that does not fit as the size it needs, terminator
  // included, so one is added here; `folder` stays empty.
  if (converted.size() >= kFixedTextSize) return static_cast<DWORD>(converted.size() + 1);
  std::memcpy(folder, converted.c_str(), converted.size() + 1);
  return static_cast<DWORD>(converted.size());
}

bool CurrentFolderUtf8(std::string& folder) {
  std::wstring wide;
  return WideFromCall(
             [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); },
             wide) &&
         Utf8FromWide(wide.data(), wide.size(), folder) && !folder.empty();
}

bool WidePathFromUtf8(const char* path, std::wstring& wide) {
  if (!WideFromUtf8(path, wide)) return false;
  // Shorter paths pass unchanged, whether full or relative.
  if (wide.size() < kClassicPathLimit) return true;
  // The long form takes no "/" and no "." or ".." parts: the system's own
  // full form has neither.
  if (IsDriveAbsolute(wide)) {
    std::wstring full;
    if (!WideFromCall(
            [&wide](wchar_t* buffer, DWORD size) {
              // GetFullPathNameW turns "/" into "\" and removes "." and ".." parts, which the long
              // form does not accept.
              return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
            },
            full)) {
      wide.clear();
      return false;
    }
    // For example, "C:/a/../b/…" becomes "\\?\C:\b\…".
    wide = kLongPrefix + full;
  } else if (IsUnc(wide)) {
    // "\\server\share\f" becomes "\\?\UNC\server\share\f": the two leading backslashes are
    // dropped.
    wide = kLongUncPrefix + wide.substr(2);
  }
  return true;
}

bool ProgramPathUtf8(std::string& path) {
  std::wstring wide;
  // A null module names the running program's own file.
  return WideFromCall([](wchar_t* buffer,
                         DWORD size) { return ::GetModuleFileNameW(nullptr, buffer, size); },
                      wide) &&
         Utf8FromWide(wide.data(), wide.size(), path);
}

bool ShortPathUtf8(const char* path, std::string& shortPath) {
  std::wstring widePath;
  std::wstring wide;
  // An empty path is refused before the system is asked.
  return WideFromUtf8(path, widePath) && !widePath.empty() &&
         WideFromCall(
             [&widePath](wchar_t* buffer, DWORD size) {
               return ::GetShortPathNameW(widePath.c_str(), buffer, size);
             },
             wide) &&
         Utf8FromWide(wide.data(), wide.size(), shortPath);
}

DWORD FileAttributesUtf8(const char* path) {
  std::wstring wide;
  if (!WidePathFromUtf8(path, wide)) {
    ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return INVALID_FILE_ATTRIBUTES;
  }
  return ::GetFileAttributesW(wide.c_str());
}

bool FileSizeUtf8(const char* path, unsigned long long& size) {
  constexpr int kHighPartShift = 32;
  std::wstring wide;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!WidePathFromUtf8(path, wide) ||
      !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    return false;
  }
  // The two 32-bit halves are joined: high 1, low 5 gives 4294967301.
  size =
      (static_cast<unsigned long long>(data.nFileSizeHigh) << kHighPartShift) | data.nFileSizeLow;
  return true;
}

HANDLE CreateFileUtf8(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  std::wstring wide;
  if (!WidePathFromUtf8(path, wide)) {
    ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

bool FullPathOf(const std::string& path, std::string& full) {
  if (path.empty()) return false;
  std::wstring wide;
  if (!WideFromUtf8(path.c_str(), wide)) return false;
  // With no buffer the call returns the size needed, terminator included.
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring buffer(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, &buffer[0], nullptr);
  // A length that reaches `size` means the result grew between the two calls (the current folder
  // changed), so the call fails rather than return a cut path.
  return length > 0 && length < size && Utf8FromWide(buffer.data(), length, full);
}
