#pragma once
// A modal dialog made from a dialog template. The static dialog procedure
// forwards every message to the object; a derived dialog answers with its own
// message map (OnWndMsg), and what no row handles (a handler may say it did
// not) gets the platform's dialog handling. IDOK and IDCANCEL that the map
// does not take end the dialog through OnOK and OnCancel.
#include "framework/Wnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog until it ends; -1 when it could not be created.
  INT_PTR DoModal();
  void EndDialog(INT_PTR result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

 protected:
  // The derived dialog's message map; false when the message is left to the
  // platform's dialog handling.
  virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // For WM_PAINT: while the dialog is minimised, paints `icon` centred in
  // it and returns true; otherwise false, and the platform paints.
  bool PaintIconWhileMinimized(HICON icon);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_templateId;
  CWnd* m_pParentWnd;
};
