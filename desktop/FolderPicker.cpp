/*
 * Converts the UTF-8 title and start folder to UTF-16 and tries the common item dialog, set to
 * pick file-system folders. It falls back to SHBrowseForFolder only when that dialog could not be
 * created or configured. Once the first dialog has been shown, a cancel or a failure ends the
 * pick. The chosen path is converted back to UTF-8.
 */
#include "desktop/FolderPicker.h"

#include <windows.h>
// windows.h must come first.
#include <shlobj.h>
#include <shobjidl.h>

#include "base/UniqueResource.h"
#include "files/Utf8Path.h"

namespace {
using UniqueShellItem = UniqueComInterface<IShellItem>;

// The folder dialog: false with `shown` false where the system has none.
bool PickWithFileDialog(HWND owner, const std::wstring& title, const std::wstring& start,
                        std::wstring& folder, bool& shown) {
  shown = false;
  IFileOpenDialog* raw = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(&raw)))) {
    return false;
  }
  UniqueComInterface<IFileOpenDialog> dialog(raw);
  FILEOPENDIALOGOPTIONS options = 0;
  // Options already set are kept and the three flags are added. A failure here still reports not
  // shown, so PickFolder tries the older browser.
  if (FAILED(dialog.get()->GetOptions(&options)) ||
      FAILED(dialog.get()->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                      FOS_PATHMUSTEXIST))) {
    return false;
  }
  dialog.get()->SetTitle(title.c_str());
  IShellItem* startItem = nullptr;
  // An empty start, or one the shell cannot parse, leaves the dialog at its own default folder.
  if (!start.empty() &&
      SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&startItem)))) {
    UniqueShellItem owned(startItem);
    dialog.get()->SetFolder(owned.get());
  }
  // From here on every failure, a cancel from Show included, reports shown, so PickFolder opens no
  // second picker.
  shown = true;
  if (FAILED(dialog.get()->Show(owner))) return false;
  IShellItem* result = nullptr;
  if (FAILED(dialog.get()->GetResult(&result))) return false;
  UniqueShellItem item(result);
  wchar_t* path = nullptr;
  const HRESULT named = item.get()->GetDisplayName(SIGDN_FILESYSPATH, &path);
  UniqueCoTaskMem pathOwner(path);
  if (FAILED(named) || !path) return false;
  folder = path;
  return true;
}

// The browser passes back the lParam set below, the start path. On initialization this selects it,
// with TRUE meaning a path string rather than an item list.
int CALLBACK StartIn(HWND window, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start) {
    ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

bool PickWithFolderBrowser(HWND owner, const std::wstring& title, const std::wstring& start,
                           std::wstring& folder) {
  BROWSEINFOW browse = {};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = &StartIn;
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE list = ::SHBrowseForFolderW(&browse);
  UniqueCoTaskMem listOwner(list);
  wchar_t path[MAX_PATH];
  if (!list || !::SHGetPathFromIDListW(list, path)) return false;
  folder = path;
  return true;
}
}  // namespace

bool PickFolder(HWND owner, const std::string& title, const std::string& startFolder,
                std::string& folder) {
  std::wstring wideTitle;
  std::wstring wideStart;
  if (!WideFromUtf8(title.c_str(), wideTitle) || !WideFromUtf8(startFolder.c_str(), wideStart)) {
    return false;
  }
  std::wstring picked;
  bool shown = false;
  if (!PickWithFileDialog(owner, wideTitle, wideStart, picked, shown)) {
    if (shown || !PickWithFolderBrowser(owner, wideTitle, wideStart, picked)) return false;
  }
  return Utf8FromWide(picked.data(), picked.size(), folder);
}
