/*
 * Implements the application object and its start-up: the constructor registers the instance that
 * AfxGetApp returns, and AfxWinMain fills in its UTF-8 command line, runs InitInstance and then
 * dispatches messages until WM_QUIT. The user's settings live under HKEY_CURRENT_USER at a path
 * built from SetRegistryKey's key, the program name and a section, and pass through the wide
 * registry calls with UTF-8 converted each way. Help opens a file that lies beside the program.
 */
#include "framework/WinApp.h"

#include <windows.h>
// windows.h must come first.
#include <shellapi.h>

#include "base/UniqueResource.h"
#include "files/Utf8Path.h"

namespace {
// Set by the most recently constructed application, and cleared only by that same object's
// destructor.
CWinApp* g_pApp = nullptr;

CString ProgramNameWithoutExtension() {
  std::string path;
  if (!ProgramPathUtf8(path)) return CString();
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is kept;
  // "C:\bin\tool.exe" gives "tool", and a name without a dot stays whole.
  std::string name = path.substr(path.find_last_of("\\/:") + 1);
  return CString(name.substr(0, name.rfind('.')).c_str());
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// WinMain's own command line is in the code page, which cannot spell every
// folder name and may turn one into another's.
std::string ArgumentsInUtf8() {
  const wchar_t* arguments = ::GetCommandLineW();
  bool quoted = false;
  // Skips the program's own name, in which blanks inside quotes do not end the word: "C:\My
  // Dir\a.exe"  -x leaves -x once the blanks below are passed.
  for (; *arguments && (quoted || !IsBlank(*arguments)); ++arguments) {
    if (*arguments == L'"') quoted = !quoted;
  }
  while (IsBlank(*arguments)) ++arguments;
  // A lone surrogate becomes U+FFFD: a path holding one then names nothing.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, arguments, -1, nullptr, 0, nullptr, nullptr);
  // The size counts the terminating zero, so 1 means there are no arguments and 0 a failed
  // conversion.
  if (size <= 1) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, arguments, -1, &utf8[0], size, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(size - 1));
  return utf8;
}
// The entry `name` under HKCU\`path` removed; true when it is not there
// afterwards.
bool DeleteProfileEntry(const std::wstring& path, const std::wstring& name) {
  HKEY opened = nullptr;
  const LONG open = ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &opened);
  // A missing key holds no entry, which is the outcome wanted.
  if (open == ERROR_FILE_NOT_FOUND) return true;
  if (open != ERROR_SUCCESS) return false;
  UniqueRegKey key(opened);
  const LONG removed = ::RegDeleteValueW(key.get(), name.c_str());
  return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}
}  // namespace

CWinApp::CWinApp() : m_strAppName(ProgramNameWithoutExtension()) { g_pApp = this; }

CWinApp::~CWinApp() {
  if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

bool CWinApp::OnCmdMsg(WPARAM, LPARAM) { return false; }

void CWinApp::OnHelp() {
  std::string path;
  if (m_strHelpFile.IsEmpty() || !ProgramPathUtf8(path)) return;
  path = path.substr(0, path.find_last_of('\\') + 1) + static_cast<const char*>(m_strHelpFile);
  std::wstring wide;
  if (!WideFromUtf8(path.c_str(), wide)) return;
  // A missing file ends here, so neither the shell nor Notepad is asked to open it.
  if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  SHELLEXECUTEINFOW open = {};
  open.cbSize = sizeof open;
  // A failure shows no error box of the shell's.
  open.fMask = SEE_MASK_FLAG_NO_UI;
  open.lpVerb = L"open";
  open.lpFile = wide.c_str();
  open.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&open)) return;
  // A system where no program is registered for the file's kind still has
  // Notepad, which reads a text guide.
  const std::wstring quoted = L"\"" + wide + L"\"";
  // The path is quoted so that blanks in it keep it a single argument to Notepad.
  open.lpFile = L"notepad.exe";
  open.lpParameters = quoted.c_str();
  ::ShellExecuteExW(&open);
}

HICON CWinApp::LoadIcon(UINT id) const {
  return ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
}

void CWinApp::SetRegistryKey(const char* key) { m_strRegistryKey = key; }

bool CWinApp::SectionKeyPath(const char* section, std::wstring& path) const {
  std::wstring key;
  std::wstring app;
  std::wstring wideSection;
  if (m_strRegistryKey.IsEmpty() || m_strAppName.IsEmpty() ||
      !WideFromUtf8(m_strRegistryKey, key) || !WideFromUtf8(m_strAppName, app) ||
      !WideFromUtf8(section, wideSection)) {
    return false;
  }
  // For key K, program P and section S this gives Software\K\P\S; an empty key or program name
  // returns false instead.
  path = L"Software\\" + key + L"\\" + app + L"\\" + wideSection;
  return true;
}

bool CWinApp::GetProfileString(const char* section, const char* entry, std::string& value) const {
  std::wstring path;
  std::wstring name;
  if (!SectionKeyPath(section, path) || !WideFromUtf8(entry, name)) return false;
  DWORD bytes = 0;
  // The first call passes no buffer and only asks the size in bytes; less than one character
  // leaves no room even for the zero.
  if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS ||
      bytes < sizeof(wchar_t)) {
    return false;
  }
  std::wstring wide(bytes / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     &wide[0], &bytes) != ERROR_SUCCESS) {
    return false;
  }
  // The size counts the terminating zero.
  wide.resize(bytes / sizeof(wchar_t) > 0 ? bytes / sizeof(wchar_t) - 1 : 0);
  return Utf8FromWide(wide.data(), wide.size(), value);
}

bool CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const {
  std::wstring path;
  std::wstring name;
  std::wstring wide;
  if (!SectionKeyPath(section, path) || !WideFromUtf8(entry, name)) return false;
  if (!value) return DeleteProfileEntry(path, name);
  if (!WideFromUtf8(value, wide)) return false;
  HKEY opened = nullptr;
  // Creates any missing keys along the path, so the first write to a new section succeeds.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  UniqueRegKey key(opened);
  // The zero is stored too: "ab" takes (2 + 1) * 2 = 6 bytes.
  const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(wide.c_str()), bytes) == ERROR_SUCCESS;
}

CWinApp* AfxGetApp() { return g_pApp; }

void AfxEnableControlContainer() {}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return 0;
  app->m_strCmdLine = ArgumentsInUtf8();
  // Points into m_strCmdLine, so it stays valid only while that string is unchanged; an empty
  // command line gives an empty string, not null.
  app->m_lpCmdLine = &app->m_strCmdLine[0];
  if (!app->InitInstance()) return app->ExitInstance();
  // An application that keeps running after start-up pumps its own messages.
  MSG msg;
  // GetMessageA returns 0 on WM_QUIT, whose wParam is the exit code, and -1 on an error; both end
  // the loop.
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
