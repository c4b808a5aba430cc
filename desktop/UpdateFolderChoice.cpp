/*
 * Decides which folder a run's files come from, and keeps a person's choice between starts in the
 * application profile. FolderOf turns a dropped or opened path into a full folder path, and
 * HoldsUpdateFile says whether a folder has any stage's file. When the program was started in its
 * own folder and that folder has no stage file, SubstituteFor offers the remembered folder
 * instead. Folders are compared by volume serial number and file index, not by spelling.
 */
#include "desktop/UpdateFolderChoice.h"

#include <windows.h>
// windows.h must come first.
#include <shlobj.h>

#include "base/FixedText.h"
#include "base/UniqueResource.h"
#include "files/Utf8Path.h"
#include "framework/WinApp.h"
#include "update/UpdateStages.h"

namespace {
// {374DE290-123F-4565-9164-39C4925E467B}: the user's Downloads folder.
constexpr GUID kDownloadsFolderId = {
    0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The volume and file index of a folder: two spellings of one folder (short
// names, case, a trailing separator) give the same.
bool FolderIdentity(const std::string& folder, BY_HANDLE_FILE_INFORMATION& identity) {
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFile open a directory, and attribute-only access with
  // full sharing keeps others from being blocked while it is open.
  UniqueHandle handle(CreateFileUtf8(folder.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  return handle && ::GetFileInformationByHandle(handle.get(), &identity) != FALSE;
}

bool SameFolder(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  // If either folder cannot be opened the answer is false, so such a folder never matches another.
  return FolderIdentity(a, first) && FolderIdentity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool UsableFolder(std::string& folder) { return IsFolder(FileAttributesUtf8(folder.c_str())); }
}  // namespace

bool UpdateFolderChoice::FolderOf(const std::string& path, std::string& folder) {
  std::string full;
  if (!FullPathOf(path, full)) return false;
  const DWORD attributes = FileAttributesUtf8(full.c_str());
  if (IsFile(attributes)) {
    // Example: "C:\data\a.bin" leaves "C:\data", while "C:\a.bin" leaves "C:\" and keeps the
    // separator after the drive colon.
    const size_t separator = full.find_last_of('\\');
    if (separator == std::string::npos) return false;
    // "C:\file" lies in "C:\", whose separator belongs to it.
    full.erase(full[separator - 1] == ':' ? separator + 1 : separator);
  } else if (!IsFolder(attributes)) {
    return false;
  }
  if (!UsableFolder(full)) return false;
  folder = full;
  return true;
}

bool UpdateFolderChoice::HoldsUpdateFile(const std::string& folder) {
  // A root such as "C:\" already ends in a separator, so none is added. One stage file present as
  // a file is enough.
  const char* separator = !folder.empty() && folder.back() == '\\' ? "" : "\\";
  for (const UpdateStage& stage : kUpdateStages) {
    if (IsFile(FileAttributesUtf8((folder + separator + stage.fileName).c_str()))) return true;
  }
  return false;
}

UpdateFolderChoice::Substitute UpdateFolderChoice::SubstituteFor(const std::string& current,
                                                                 const std::string& programFolder,
                                                                 std::string& folder) {
  // Any of these keeps the current folder: an unknown current or program folder, a current folder
  // other than the program's, or update files in it.
  if (current.empty() || programFolder.empty() || !SameFolder(current, programFolder) ||
      HoldsUpdateFile(current)) {
    return Substitute::kCurrent;
  }
  switch (Remembered(folder)) {
    case Kept::kFolder:
      return Substitute::kRemembered;
    case Kept::kGone:
      // Said once, then never again: the next start asks for a folder.
      Forget();
      return Substitute::kGone;
    case Kept::kNothing:
      break;
  }
  return Substitute::kNotChosen;
}

bool UpdateFolderChoice::Remember(const std::string& folder) {
  CWinApp* app = AfxGetApp();
  return app && app->WriteProfileString(kSettingsSection, kFolderEntry, folder.c_str());
}

bool UpdateFolderChoice::Forget() {
  CWinApp* app = AfxGetApp();
  return app && app->WriteProfileString(kSettingsSection, kFolderEntry, nullptr);
}

UpdateFolderChoice::Kept UpdateFolderChoice::Remembered(std::string& folder) {
  CWinApp* app = AfxGetApp();
  std::string kept;
  // No application object, no entry, or an empty entry all read as nothing remembered.
  if (!app || !app->GetProfileString(kSettingsSection, kFolderEntry, kept) || kept.empty()) {
    return Kept::kNothing;
  }
  // A remembered path that is no longer a folder is reported as gone rather than as nothing, so
  // the caller can say so once.
  if (!UsableFolder(kept)) return Kept::kGone;
  folder = kept;
  return Kept::kFolder;
}

bool UpdateFolderChoice::DownloadsFolder(std::string& folder) {
  wchar_t* path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(kDownloadsFolderId, 0, nullptr, &path);
  UniqueCoTaskMem owner(path);
  std::string utf8;
  if (FAILED(result) || !path || !Utf8FromWide(path, ::lstrlenW(path), utf8) ||
      !UsableFolder(utf8)) {
    return false;
  }
  folder = utf8;
  return true;
}
