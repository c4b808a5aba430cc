#pragma once
// The update folder of a person's runs: given with /folder, opened with the
// program, dropped on the dialog or picked from its system menu; for a copy
// started in its own folder without update files, the folder picked last
// time, or else none until a person picks one. A folder a person chose is
// remembered for the next start and named on the stage line before any of
// its files goes out. Paths are UTF-8.
#include <windows.h>
// windows.h must come first.
#include <shellapi.h>

#include <string>

class ChosenFolder {
 public:
  ChosenFolder() = default;
  ChosenFolder(const ChosenFolder&) = delete;
  ChosenFolder& operator=(const ChosenFolder&) = delete;

  // Before the dialog opens. `folder`: /folder's, full; `opened`: a folder
  // opened with the program, full; `unattended`: no one is there to choose,
  // so the current folder stands; `programFolder`: where the program is.
  void Take(const std::string& folder, const std::string& opened, bool unattended,
            const char* programFolder);

  // As the dialog opens: a person may choose (the system menu's item
  // `pickCommand`, a drop), and the stage line `stageLine` names the folder
  // or says that none is chosen.
  void Attach(HWND dialog, HWND stageLine, UINT pickCommand);
  // Once the lines are set up: the stage line tells the folder, or that
  // none is chosen, where the current folder does not stand.
  void ShowOpeningLine();
  // A system command; false when it is not the picker's.
  bool OnSysCommand(UINT command);
  void OnDropFiles(HDROP drop);

  // Before a click's run: true when the run may read its folder. Without
  // a folder the picker opens instead, and the next click sends what was
  // chosen, once the person has seen it named.
  bool ReadyForRun();
  // The folder of the run; false: the current folder.
  bool Folder(std::string& folder) const;

 private:
  enum class State { kCurrent, kNamed, kNotChosen };

  void Choose(const std::string& folder);
  void Pick();
  void ShowLine(const char* key);

  State m_state = State::kCurrent;
  // Given or chosen; empty: the current folder.
  std::string m_folder;
  // What the stage line says as the dialog opens.
  const char* m_openingKey = nullptr;
  bool m_choosable = false;
  HWND m_dialog = nullptr;
  HWND m_stageLine = nullptr;
  UINT m_pickCommand = 0;
};
