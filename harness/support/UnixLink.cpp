#include "harness/support/UnixLink.h"

#include <windows.h>

#include <vector>

#include "base/UniqueResource.h"
#include "files/Utf8Path.h"

namespace {
constexpr DWORD kLinkBoundMs = 15000;
constexpr DWORD kPollMs = 10;

bool LinkExists(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return true;
}
}  // namespace

std::string UnixPathOf(const std::string& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  auto toUnix = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  std::wstring wide;
  if (!toUnix || !WideFromUtf8(path.c_str(), wide)) return std::string();
  // Wine hands the name over in a block of the process heap.
  UniqueHeapBlock unixPath(toUnix(wide.c_str()));
  return unixPath ? std::string(static_cast<const char*>(unixPath.get())) : std::string();
}

bool MakeUnixLink(const std::string& unixTarget, const std::string& linkPath) {
  const std::string unixLink = UnixPathOf(linkPath);
  std::wstring wideLink;
  if (unixLink.empty() || !WideFromUtf8(linkPath.c_str(), wideLink)) return false;
  // Wine splits the line by the Windows rules: double quotes.
  const std::string commandLine = "ln -s \"" + unixTarget + "\" \"" + unixLink + "\"";
  std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessA("Z:\\bin\\ln", mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
    return false;
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  // Wine gives no handle on a Unix program to wait on: watch for the link,
  // which may name nothing (FindFirstFile sees such a link too).
  for (DWORD waited = 0; waited < kLinkBoundMs; waited += kPollMs) {
    if (LinkExists(wideLink)) return true;
    ::Sleep(kPollMs);
  }
  return false;
}
