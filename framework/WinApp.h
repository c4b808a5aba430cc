#pragma once
// The application object: exactly one, a global built before start-up. The
// program's entry point hands control to its InitInstance.
#include <string>

#include "framework/AfxString.h"
#include "framework/Wnd.h"

// The command that asks for the application's help (F1).
constexpr UINT ID_HELP = 0xE146;

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();

  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // FALSE ends the program at once, without a message loop of the
  // application's own; ExitInstance then gives the exit code.
  virtual BOOL InitInstance();
  virtual int ExitInstance();

  // A command (WM_COMMAND's parameters) that no window handled; true when
  // the application's command map took it.
  virtual bool OnCmdMsg(WPARAM wParam, LPARAM lParam);
  // The framework's help: opens the application's help file, named by
  // SetHelpFile, beside the program, with the program registered for its
  // kind or else with Notepad; nothing happens when there is no such file.
  void OnHelp();
  void SetHelpFile(const char* name) { m_strHelpFile = name; }

  HICON LoadIcon(UINT id) const;
  // Names where the user's settings are kept, under HKEY_CURRENT_USER:
  // Software\<key>\<program name>\<section>.
  void SetRegistryKey(const char* key);
  // One setting of the user, UTF-8; false when it is not there (or no key
  // was named).
  bool GetProfileString(const char* section, const char* entry, std::string& value) const;
  // A null `value` removes the entry.
  bool WriteProfileString(const char* section, const char* entry, const char* value) const;

  // The program's file name without folder and extension: the caption of
  // every message box.
  const char* AppName() const { return m_strAppName; }

  CWnd* m_pMainWnd = nullptr;
  // The command line after the program's own name, in UTF-8.
  LPSTR m_lpCmdLine = nullptr;

 private:
  friend int AfxWinMain();

  std::string m_strCmdLine;
  CString m_strAppName;
  // Named by SetRegistryKey; the user's settings are kept under it.
  CString m_strRegistryKey;
  CString m_strHelpFile;

  bool SectionKeyPath(const char* section, std::wstring& path) const;
};

CWinApp* AfxGetApp();

// Does nothing: it would enable hosting of ActiveX controls, and neither
// dialog holds any.
void AfxEnableControlContainer();

// The body of WinMain: runs the application object's start-up with the
// process's command line.
int AfxWinMain();
