#pragma once
// The progress bar of the main dialog, painted entirely here: a left-to-right
// run of solid colour bands from a start colour towards an end colour, a flat
// background right of the position, and an optional percentage text.
// It keeps its own range and position; the platform control's copy (cut to
// 16 bits) only drives the repaints.
#include <atomic>
#include <string>

#include "framework/AfxString.h"
#include "framework/MessageMap.h"
#include "framework/ProgressCtrl.h"

class CDC;

class CGradientProgressCtrl : public CProgressCtrl {
 public:
  CGradientProgressCtrl();
  ~CGradientProgressCtrl() override;

  // Also moves the position to the lower bound.
  void SetRange(int lower, int upper);
  // Keeps the position as given, also out of range; returns the platform
  // control's previous position.
  int SetPos(int pos);
  // The same from a worker thread, without waiting for the control's thread:
  // the position is kept at once, and the platform control takes it over when
  // its thread next pumps, in order with whatever else was sent to it.
  void SetPosNoWait(int pos);
  // The position the bar shows, as given.
  int Position() const { return m_nPos.load(std::memory_order_relaxed); }

  // These take effect at the next paint; they do not repaint. The bar has no
  // colours of its own: its owner gives them before the bar is first shown.
  void SetStartColor(COLORREF color) { m_clrStart = color; }
  void SetEndColor(COLORREF color) { m_clrEnd = color; }
  void SetTextColor(COLORREF color) { m_clrText = color; }
  void SetShowPercent(BOOL show) { m_bShowPercent = show; }

  // Accessibility clients hear the bar named by the text of `label` (the
  // line saying what is being sent) and its percentage as its value.
  void SetAccessibleLabel(HWND label) { m_hLabel = label; }

  // Where the bar learns whether high contrast is on; the system's setting
  // unless a test gives its own. With it on the bar shows the system's
  // highlight over its window colour, and the text in the matching text
  // colours, instead of its own colours.
  using HighContrastQuery = bool (*)();
  void SetHighContrastQuery(HighContrastQuery query) { m_highContrast = query; }
  static bool SystemHighContrast();

  // The text the bar shows for `pos` ("45%"); empty where it shows none.
  std::string PercentText(int pos) const;

  // Paints the whole control onto `dc`, which covers the client area; the
  // paint cycle hands it the control's paint DC.
  void Paint(CDC& dc);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint();
  BOOL OnEraseBkgnd();
  LRESULT OnGetObject(WPARAM flags, LPARAM objectId);
  LRESULT OnPercentText(WPARAM size, LPARAM buffer);
  void DrawGradient(CDC* target, const RECT& client, int& filledWidth);
  void PaintHighContrast(CDC& dc, const RECT& client, int pos);
  // The font the dialog gave the control, which follows the screen's
  // resolution; null (the paint DC's own) for a control that got none.
  HFONT TextFont();
  // Tells accessibility clients when the percentage shown changes.
  void AnnounceValue(int oldPos, int newPos);

  static const MessageEntry<CGradientProgressCtrl> kMessageMap[];

  // Appended to the percentage when not empty; nothing sets it. Kept as the
  // original control has it, so the text is built by the original's steps.
  CString m_strLabel;
  int m_nLower = 0;
  int m_nUpper = 100;
  // Written by the image sender's thread, read when painting. Relaxed: a
  // paint needs some recent position, never one ordered with other stores.
  std::atomic<int> m_nPos{0};
  // Until the owner gives its colours: equal ends, which paint the flat
  // background.
  COLORREF m_clrStart = 0;
  COLORREF m_clrEnd = 0;
  COLORREF m_clrBackground;
  COLORREF m_clrText = 0;
  BOOL m_bShowPercent = FALSE;
  HWND m_hLabel = nullptr;
  HighContrastQuery m_highContrast = &SystemHighContrast;
};
