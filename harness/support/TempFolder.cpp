/*
 * Makes a uniquely named folder under the temp path on construction and deletes it with everything
 * in it on destruction. The name joins the process id, the tick count and a process-wide atomic
 * counter, so two folders made within one tick still differ.
 */
#include "harness/support/TempFolder.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "files/Utf8Path.h"

namespace {
std::atomic<unsigned> g_counter{0};

// Wide throughout: a test may leave names in any script behind.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      // Skipping these keeps the walk from recursing into the folder itself or its parent.
      if (name == L"." || name == L"..") continue;
      std::wstring full = folder + L"\\" + name;
      // Subfolders are emptied before their own removal, because RemoveDirectoryW removes only
      // empty folders; files lose a read-only flag first, which would make DeleteFileW fail.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(full.c_str());
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folder.c_str());
}
}  // namespace

TempFolder::TempFolder() {
  char base[MAX_PATH];
  ::GetTempPathA(MAX_PATH, base);
  char name[MAX_PATH];
  std::snprintf(name, sizeof name, "%squelvo-%lu-%lu-%u", base, ::GetCurrentProcessId(),
                ::GetTickCount(), g_counter++);
  m_path = name;
  ::CreateDirectoryA(m_path.c_str(), nullptr);
}

TempFolder::~TempFolder() {
  std::wstring wide;
  // A path that does not convert leaves the folder in place.
  if (WideFromUtf8(m_path.c_str(), wide)) RemoveTree(wide);
}

std::string TempFolder::operator/(const std::string& name) const { return m_path + "\\" + name; }
