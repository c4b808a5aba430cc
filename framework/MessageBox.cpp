/*
 * Shows the box through MessageBoxW with UTF-8 text converted by CWideText, owned by the main
 * window only while that window still exists.
 */
#include "framework/MessageBox.h"

#include "framework/WideText.h"
#include "framework/WinApp.h"

int AfxMessageBox(const char* text, UINT type) {
  if ((type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
  CWinApp* app = AfxGetApp();
  HWND owner = nullptr;
  if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) {
    owner = app->m_pMainWnd->m_hWnd;
  }
  const CWideText caption(app ? app->AppName() : "");
  return ::MessageBoxW(owner, CWideText(text).c_str(), caption.c_str(), type);
}
