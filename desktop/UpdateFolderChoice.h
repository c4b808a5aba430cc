#pragma once
// Where the dialog takes the update files from when no /folder names it: a
// folder or update file opened with the program or dropped on the dialog,
// the folder a person picked, or, for a copy started in its own folder that
// holds no update file (an installed copy), the folder picked last time or
// the user's Downloads folder. Paths are UTF-8.
#include <string>

class UpdateFolderChoice {
 public:
  // Where the user's last choice is kept, under the application's key.
  static constexpr char kSettingsSection[] = "Settings";
  static constexpr char kFolderEntry[] = "UpdateFolder";

  // The folder meant by an opened or dropped `path`: the folder itself, or
  // the folder that holds a file, made absolute against the current folder;
  // false when the path names nothing.
  static bool FolderOf(const std::string& path, std::string& folder);

  // `folder` holds one of the update files.
  static bool HoldsUpdateFile(const std::string& folder);

  // The folder for a dialog started in `current` without a folder given:
  // `current` itself, unless it is the program's own folder and holds no
  // update file; then the folder picked last time while it still exists,
  // else the user's Downloads folder. False: `current` as it is.
  static bool SubstituteFor(const std::string& current, const std::string& programFolder,
                            std::string& folder);

  // Kept for the user's next start; false when it could not be.
  static bool Remember(const std::string& folder);
  static bool Remembered(std::string& folder);

  static bool DownloadsFolder(std::string& folder);
};
