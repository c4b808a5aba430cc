#pragma once
#include <windows.h>

#include "framework/Dialog.h"

// The About box, opened from the system menu.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override;

  // Adds the box's item, below a separator, to `window`'s system menu.
  static void AddToSystemMenu(CWnd& window);
  // A system command (its low four bits, the system's own, cleared); false
  // when it is not the box's.
  static bool OnSysCommand(UINT command);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
