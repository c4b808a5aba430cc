/*
 * Keeps the folder an update runs from, and lets a person change it through a system-menu item, a
 * folder picker or a path dropped on the dialog. Take settles the starting folder and the opening
 * line from the passed folder, an opened path, the current folder and the remembered choice.
 * Attach must follow with the dialog's handles before any line is shown or the picker opens. Every
 * choice goes through Choose, which names the folder and remembers it. Unattended runs are never
 * offered a choice.
 */
#include "desktop/ChosenFolder.h"

#include <windows.h>
// windows.h must come first.
#include <shellapi.h>

#include <string>

#include "desktop/FolderPicker.h"
#include "desktop/LiveRegion.h"
#include "desktop/UpdateFolderChoice.h"
#include "files/Utf8Path.h"
#include "text/LangKeys.h"
#include "text/LangText.h"

// An opened path wins over everything else. A passed folder, or an unattended run, keeps what was
// passed. Only otherwise is the current folder compared with the remembered choice.
void ChosenFolder::Take(const std::string& folder, const std::string& opened, bool unattended,
                        const char* programFolder) {
  m_folder = folder;
  m_choosable = !unattended;
  if (!opened.empty()) {
    Choose(opened);
    return;
  }
  if (!folder.empty() || unattended) return;
  std::string current;
  std::string substitute;
  if (!CurrentFolderUtf8(current)) return;
  // kCurrent leaves the folder empty and sets no opening line. kRemembered names the substitute.
  // kNotChosen and kGone leave no folder, so ReadyForRun opens the picker.
  switch (UpdateFolderChoice::SubstituteFor(current, programFolder, substitute)) {
    case UpdateFolderChoice::Substitute::kCurrent:
      break;
    case UpdateFolderChoice::Substitute::kRemembered:
      m_folder = substitute;
      m_state = State::kNamed;
      m_openingKey = lang::kUpdateFolderIs;
      break;
    case UpdateFolderChoice::Substitute::kNotChosen:
      m_state = State::kNotChosen;
      m_openingKey = lang::kNoUpdateFolderChosen;
      break;
    case UpdateFolderChoice::Substitute::kGone:
      m_state = State::kNotChosen;
      m_openingKey = lang::kChosenFolderGone;
      break;
  }
}

void ChosenFolder::Attach(HWND dialog, HWND stageLine, UINT pickCommand) {
  m_dialog = dialog;
  m_stageLine = stageLine;
  m_pickCommand = pickCommand;
  // Unattended: the handles are still kept for showing lines, but no menu item is added and no
  // drops are accepted.
  if (!m_choosable) return;
  LangTextBuffer text;
  std::wstring item;
  HMENU systemMenu = ::GetSystemMenu(dialog, FALSE);
  // The item is added only when its text is found and converts to non-empty UTF-16. Drops are
  // accepted either way.
  if (systemMenu &&
      WideFromUtf8(LookUpLangText(lang::kSectionControl, lang::kChooseFolderItem, text), item) &&
      !item.empty()) {
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, pickCommand, item.c_str());
  }
  ::DragAcceptFiles(dialog, TRUE);
}

void ChosenFolder::ShowOpeningLine() {
  if (m_openingKey) ShowLine(m_openingKey);
}

bool ChosenFolder::OnSysCommand(UINT command) {
  if (!m_choosable || command != m_pickCommand) return false;
  Pick();
  return true;
}

void ChosenFolder::OnDropFiles(HDROP drop) {
  // The first of what was dropped; the system frees the rest with it.
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  const bool named = length > 0 && ::DragQueryFileW(drop, 0, &path[0], length + 1) == length;
  ::DragFinish(drop);
  // Drops the terminator slot, so data and size cover only the path.
  path.resize(length);
  std::string utf8;
  std::string folder;
  if (named && m_choosable && Utf8FromWide(path.data(), path.size(), utf8) &&
      UpdateFolderChoice::FolderOf(utf8, folder)) {
    Choose(folder);
    ShowLine(lang::kUpdateFolderIs);
  }
}

bool ChosenFolder::ReadyForRun() {
  // Only kNotChosen holds a run back. The picker opens instead, and false tells the caller not to
  // start.
  if (m_state != State::kNotChosen) return true;
  Pick();
  return false;
}

bool ChosenFolder::Folder(std::string& folder) const {
  // An empty folder reports false. That covers kCurrent as well as kNotChosen.
  if (m_folder.empty()) return false;
  folder = m_folder;
  return true;
}

void ChosenFolder::Choose(const std::string& folder) {
  m_folder = folder;
  m_state = State::kNamed;
  m_openingKey = lang::kUpdateFolderIs;
  UpdateFolderChoice::Remember(folder);
}

void ChosenFolder::Pick() {
  std::string start = m_folder;
  // Nothing chosen: the picker starts where downloads land, and only a
  // person's choice makes that the update folder.
  if (start.empty() && m_state == State::kNotChosen) {
    UpdateFolderChoice::DownloadsFolder(start);
  } else if (start.empty()) {
    CurrentFolderUtf8(start);
  }
  LangTextBuffer text;
  const std::string title = LookUpLangText(lang::kSectionControl, lang::kChooseFolderItem, text);
  std::string picked;
  std::string folder;
  if (PickFolder(m_dialog, title, start, picked) && UpdateFolderChoice::FolderOf(picked, folder)) {
    Choose(folder);
    ShowLine(lang::kUpdateFolderIs);
  }
}

void ChosenFolder::ShowLine(const char* key) {
  LangTextBuffer text;
  std::string line = LookUpLangText(lang::kSectionMessage, key, text);
  // The path follows the text, never inside it: it is no format.
  if (m_state == State::kNamed) line += '\n' + m_folder;
  // Only the named state appends the folder, so the not-chosen and gone lines show their text
  // alone.
  LiveRegion::SetText(m_stageLine, line.c_str());
}
