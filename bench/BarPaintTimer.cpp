/*
 * Times how long the progress bar takes to paint, away from the program. Create opens a popup host
 * with a bordered progress control whose client area gets the given size, subclasses it into m_bar
 * with the dialog's look and drains pending messages. Time then moves the bar and times one
 * synchronous redraw per sample.
 */
#include "bench/BarPaintTimer.h"

#include <commctrl.h>

#include "app/ProgressLook.h"
#include "app/resource.h"
#include "bench/Clock.h"

namespace {
constexpr int kHostMargin = 20;

void PumpPending() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}
}  // namespace

BarPaintTimer::~BarPaintTimer() {
  if (m_host.m_hWnd) ::DestroyWindow(m_host.m_hWnd);
  m_host.m_hWnd = nullptr;
}

bool BarPaintTimer::Create(SIZE clientSize) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  m_host.m_hWnd =
      ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, clientSize.cx + kHostMargin,
                        clientSize.cy + kHostMargin, nullptr, nullptr, nullptr, nullptr);
  if (!m_host.m_hWnd) return false;
  // The dialog's bar has a border (WS_BORDER), as here.
  HWND control = ::CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0,
                                   clientSize.cx, clientSize.cy, m_host.m_hWnd,
                                   reinterpret_cast<HMENU>(IDC_PROGRESS), nullptr, nullptr);
  if (!control) return false;
  // The control's window exceeds its client area by its border, so adding that difference makes
  // the client area exactly clientSize; a one-pixel border on each side adds 2.
  RECT window, client;
  ::GetWindowRect(control, &window);
  ::GetClientRect(control, &client);
  ::SetWindowPos(
      control, nullptr, 0, 0, clientSize.cx + (window.right - window.left) - client.right,
      clientSize.cy + (window.bottom - window.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
  // The dialog's look.
  if (!m_bar.SubclassDlgItem(IDC_PROGRESS, &m_host)) return false;
  ApplyProgressLook(m_bar);
  PumpPending();
  return true;
}

Samples BarPaintTimer::Time(int count) {
  Samples samples;
  for (int i = 0; i < count; ++i) {
    // Cycles from kProgressLower to kProgressUpper and wraps, so each sample paints a changed bar.
    m_bar.SetPos(kProgressLower + i % (kProgressUpper - kProgressLower + 1));
    // Drains what SetPos queued so only the forced repaint below is timed.
    PumpPending();
    const double started = bench::NowSeconds();
    ::RedrawWindow(m_bar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    samples.Add(bench::NowSeconds() - started);
  }
  return samples;
}
