// Stand-in for the driver installer: shows nothing, and appends one line to
// Prossel.log beside its own file for each start, so tests can tell whether,
// how often and from which current folder it was started:
//   <system time as a FILETIME count> <tab> <current folder, UTF-8> CR LF
// It works through the wide calls, so that it runs from a folder in any script.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/UniqueResource.h"

namespace {
constexpr wchar_t kLogName[] = L"Prossel.log";
constexpr size_t kLineBytes = 64;

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring full(path, length < MAX_PATH ? length : 0);
  return full.substr(0, full.find_last_of(L"\\/"));
}

std::string Utf8(const wchar_t* wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], size, nullptr, nullptr);
  text.resize(static_cast<size_t>(size - 1));
  return text;
}

std::string StartLine() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  unsigned long long time =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  wchar_t folder[MAX_PATH] = L"";
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  char stamp[kLineBytes];
  std::snprintf(stamp, sizeof stamp, "%llu\t", time);
  return stamp + Utf8(folder) + "\r\n";
}

void AppendToLog(const std::wstring& path, const std::string& line) {
  // Appending writes go to the end even when two starts overlap.
  UniqueHandle log(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log) return;
  DWORD written = 0;
  ::WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  AppendToLog(OwnFolder() + L"\\" + kLogName, StartLine());
  return 0;
}
