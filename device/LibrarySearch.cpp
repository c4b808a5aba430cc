#include "device/LibrarySearch.h"

#include <windows.h>

namespace {
// LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: the program's folder, System32 and
// folders added with AddDllDirectory.
constexpr DWORD kSearchDefaultDirs = 0x00001000;
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
}  // namespace

void LimitLibrarySearch() {
  // Resolved at run time: a Windows 7 without its security update lacks it.
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  FARPROC found = kernel ? ::GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
  if (found && reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(found))(
                   kSearchDefaultDirs)) {
    return;
  }
  // Takes the current folder out of the search where the above is missing.
  ::SetDllDirectoryA("");
}
