/*
 * Adds an About item to a window's system menu and, when that item's command comes back, shows the
 * box modally on the spot.
 */
#include "app/AboutDlg.h"

#include "app/resource.h"
#include "framework/AfxString.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::AddToSystemMenu(CWnd& window) {
  HMENU systemMenu = window.GetSystemMenu(FALSE);
  if (!systemMenu) return;
  CString item;
  item.LoadString(IDS_ABOUTBOX);
  // With no item text, no separator is added either, and the menu is left as it was.
  if (item.IsEmpty()) return;
  ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, item);
}

bool CAboutDlg::OnSysCommand(UINT command) {
  if (command != IDM_ABOUTBOX) return false;
  CAboutDlg about;
  about.DoModal();
  return true;
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
