#include "device/DriverInstaller.h"

#include <windows.h>
// windows.h must come first.
#include <shellapi.h>

#include <cstring>

#include "text/FormatFixed.h"

namespace {
constexpr char kSeparator = '\\';

bool IsFile(const char* path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A path that does not fit is not cut short: it could name another program.
bool InstallerIn(const char* folder, const char* installerName, FixedText& path) {
  return folder[0] != '\0' && FormatFixed(path, "%s%c%s", folder, kSeparator, installerName) >= 0 &&
         IsFile(path);
}

// "C:\" and "C:" name the same folder; so do two spellings that differ in
// case only.
bool SameFolder(const char* first, const char* second) {
  size_t firstLength = std::strlen(first);
  size_t secondLength = std::strlen(second);
  if (firstLength > 0 && first[firstLength - 1] == kSeparator) --firstLength;
  if (secondLength > 0 && second[secondLength - 1] == kSeparator) --secondLength;
  return firstLength == secondLength &&
         ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, first, static_cast<int>(firstLength),
                          second, static_cast<int>(secondLength)) == CSTR_EQUAL;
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
  const DWORD length = ::GetModuleFileNameA(nullptr, folder, kFixedTextSize);
  if (length == 0 || length >= kFixedTextSize) {
    folder[0] = '\0';
    return false;
  }
  char* lastSeparator = std::strrchr(folder, kSeparator);
  if (!lastSeparator) {
    folder[0] = '\0';
    return false;
  }
  *lastSeparator = '\0';
  return true;
}

void LaunchDriverInstaller(const char* path) {
  SHELLEXECUTEINFOA launch = {};
  launch.cbSize = sizeof(launch);
  launch.fMask = SEE_MASK_FLAG_NO_UI;
  launch.lpVerb = "open";
  launch.lpFile = path;
  launch.nShow = SW_SHOW;
  ::ShellExecuteExA(&launch);
}
