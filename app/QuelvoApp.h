#pragma once
#include "framework/MessageMap.h"
#include "framework/WinApp.h"

// Where the user's settings are kept, under HKEY_CURRENT_USER\Software.
constexpr char kQuelvoRegistryKey[] = "Local AppWizard-Generated Applications";

// The application: reads its command line, makes sure it is the only copy
// running, shows the main dialog once and ends when it closes, with the exit
// code of an update without a person (/auto) or else 0.
class CQuelvoApp : public CWinApp {
 public:
  CQuelvoApp();
  ~CQuelvoApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  bool OnCmdMsg(WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<CWinApp> kCommandMap[];

  int m_nExitCode = 0;
};
