#include "device/DriverInstaller.h"

#include <windows.h>
// windows.h must come first.
#include <shellapi.h>

#include <string>

#include "files/Utf8Path.h"
#include "text/FormatFixed.h"

namespace {
constexpr char kSeparator = '\\';
constexpr wchar_t kWideSeparator = L'\\';

bool IsFile(const char* path) {
  const DWORD attributes = FileAttributesUtf8(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A path that does not fit is not cut short: it could name another program.
bool InstallerIn(const char* folder, const char* installerName, FixedText& path) {
  return folder[0] != '\0' && FormatFixed(path, "%s%c%s", folder, kSeparator, installerName) >= 0 &&
         IsFile(path);
}

// "C:\" and "C:" name the same folder; so do two spellings that differ in
// case only. Compared as UTF-16: two names that the code page spells alike
// are still two folders.
bool SameFolder(const char* first, const char* second) {
  std::wstring firstWide;
  std::wstring secondWide;
  if (!WideFromUtf8(first, firstWide) || !WideFromUtf8(second, secondWide)) return false;
  if (!firstWide.empty() && firstWide.back() == kWideSeparator) firstWide.pop_back();
  if (!secondWide.empty() && secondWide.back() == kWideSeparator) secondWide.pop_back();
  return firstWide.size() == secondWide.size() &&
         ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, firstWide.c_str(),
                          static_cast<int>(firstWide.size()), secondWide.c_str(),
                          static_cast<int>(secondWide.size())) == CSTR_EQUAL;
}
}  // namespace

InstallerPlace FindDriverInstaller(const char* programFolder, const char* currentFolder,
                                   const char* installerName, FixedText& path) {
  if (InstallerIn(programFolder, installerName, path)) return InstallerPlace::kProgramFolder;
  if (!SameFolder(programFolder, currentFolder) &&
      InstallerIn(currentFolder, installerName, path)) {
    return InstallerPlace::kOnlyCurrentFolder;
  }
  path[0] = '\0';
  return InstallerPlace::kNone;
}

bool ProgramFolder(FixedText& folder) {
  folder[0] = '\0';
  std::string path;
  if (!ProgramPathUtf8(path)) return false;
  const size_t lastSeparator = path.find_last_of(kSeparator);
  return lastSeparator != std::string::npos &&
         FormatFixed(folder, "%.*s", static_cast<int>(lastSeparator), path.c_str()) >= 0;
}

void LaunchDriverInstaller(const char* path) {
  std::wstring widePath;
  if (!WideFromUtf8(path, widePath)) return;
  // Its own folder as its current one: an installer that asks for elevation
  // may load libraries and files relative to it, and the program's current
  // folder holds the update files, often a downloads folder.
  std::wstring folder = widePath.substr(0, widePath.find_last_of(kWideSeparator));
  // "C:" alone would be the drive's current folder.
  if (!folder.empty() && folder.back() == L':') folder += kWideSeparator;
  SHELLEXECUTEINFOW launch = {};
  launch.cbSize = sizeof(launch);
  launch.fMask = SEE_MASK_FLAG_NO_UI;
  launch.lpVerb = L"open";
  launch.lpFile = widePath.c_str();
  launch.lpDirectory = folder.c_str();
  launch.nShow = SW_SHOW;
  ::ShellExecuteExW(&launch);
}
