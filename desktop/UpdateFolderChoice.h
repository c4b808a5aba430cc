#pragma once
// Where the dialog takes the update files from when no /folder names it: a
// folder or update file opened with the program or dropped on the dialog,
// the folder a person picked, or, for a copy started in its own folder that
// holds no update file (an installed copy), the folder picked last time.
// Downloads is only where the picker starts: a browser leaves stale and
// unasked-for files there. Paths are UTF-8.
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

  // What a dialog started in `current` without a folder given takes.
  enum class Substitute {
    kCurrent,     // `current` as it is: not the program's own folder, or it
                  // holds update files
    kRemembered,  // the folder picked last time, in `folder`
    kNotChosen,   // none: a person chooses one first
    kGone,        // the folder picked last time is gone, and forgotten
  };
  static Substitute SubstituteFor(const std::string& current, const std::string& programFolder,
                                  std::string& folder);

  // Kept for the user's next start; false when it could not be.
  static bool Remember(const std::string& folder);
  static bool Forget();
  // What was kept: nothing, a folder that is there, or one that is gone.
  enum class Kept { kNothing, kFolder, kGone };
  static Kept Remembered(std::string& folder);

  // Where the picker starts when nothing is chosen.

  static bool DownloadsFolder(std::string& folder);
};
