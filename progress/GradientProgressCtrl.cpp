#include "progress/GradientProgressCtrl.h"

#include <cstdio>
#include <cstdlib>

#include "base/SelectedObject.h"
#include "base/UniqueResource.h"
#include "framework/PaintDc.h"
#include "progress/AccessibleBar.h"
#include "progress/MemDc.h"

namespace {
// DT_CENTER | DT_VCENTER | DT_SINGLELINE: one line centred both ways.
constexpr UINT kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
// Drawn opaque in the background colour at position 0, these blank out a
// box one line high at the centre of the bar, under the percentage text.
constexpr char kBlankBox[] = "                                              ";
static_assert(sizeof kBlankBox - 1 == 46, "the blank box is 46 spaces wide");
constexpr char kLabelJoiner[] = " : ";
constexpr size_t kPercentTextSize = 300;

int Channel(COLORREF colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// Band edges and colours are products of a band index and a single-precision
// width or step, formed in double precision and then cut toward zero, so that
// every band keeps its place and colour whatever the position.
int BandEdge(int index, float bandWidth) {
  return static_cast<int>(index * static_cast<double>(bandWidth));
}

int BandChannel(int start, int index, float step) {
  return static_cast<int>(start + index * static_cast<double>(step)) & 0xFF;
}

// Fills `rect` with one colour through the given brush owner, then frees the
// brush, so that at most one brush exists at a time.
void FillWithColour(CDC& dc, UniqueBrush& brush, const RECT& rect, COLORREF colour) {
  brush.reset(::CreateSolidBrush(colour));
  dc.FillRect(&rect, brush.get());
  brush.reset();
}
}  // namespace

const MessageEntry<CGradientProgressCtrl> CGradientProgressCtrl::kMessageMap[] = {
    OnMessage<&CGradientProgressCtrl::OnPaint>(WM_PAINT),
    OnMessage<&CGradientProgressCtrl::OnEraseBkgnd>(WM_ERASEBKGND),
    OnMessage<&CGradientProgressCtrl::OnGetObject>(WM_GETOBJECT),
};

CGradientProgressCtrl::CGradientProgressCtrl() : m_clrBackground(::GetSysColor(COLOR_BTNFACE)) {}

CGradientProgressCtrl::~CGradientProgressCtrl() = default;

void CGradientProgressCtrl::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  m_nPos.store(lower, std::memory_order_relaxed);
  CProgressCtrl::SetRange(static_cast<short>(lower), static_cast<short>(upper));
}

int CGradientProgressCtrl::SetPos(int pos) {
  const int oldPos = m_nPos.load(std::memory_order_relaxed);
  m_nPos.store(pos, std::memory_order_relaxed);
  const int previous = CProgressCtrl::SetPos(pos);
  AnnounceValue(oldPos, pos);
  return previous;
}

void CGradientProgressCtrl::SetPosNoWait(int pos) {
  const int oldPos = m_nPos.load(std::memory_order_relaxed);
  m_nPos.store(pos, std::memory_order_relaxed);
  ::SendNotifyMessageA(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
  AnnounceValue(oldPos, pos);
}

HFONT CGradientProgressCtrl::TextFont() {
  return m_hWnd ? reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
}

void CGradientProgressCtrl::AnnounceValue(int oldPos, int newPos) {
  // A client asks for the value when told; a move within one percent
  // changes nothing it would read.
  if (m_hWnd && PercentText(oldPos) != PercentText(newPos)) {
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, m_hWnd, OBJID_CLIENT, CHILDID_SELF);
  }
}

bool CGradientProgressCtrl::SystemHighContrast() {
  HIGHCONTRASTW contrast = {};
  contrast.cbSize = sizeof contrast;
  return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

std::string CGradientProgressCtrl::PercentText(int pos) const {
  if (!m_bShowPercent || m_nUpper == 0 || pos < m_nLower || pos > m_nUpper) return std::string();
  char text[kPercentTextSize];
  int length = std::snprintf(text, sizeof text, "%.0f%%", pos * 100.0 / m_nUpper);
  if (!m_strLabel.IsEmpty() && length > 0) {
    std::snprintf(text + length, sizeof text - length, "%s%s", kLabelJoiner,
                  m_strLabel.GetString());
  }
  return text;
}

LRESULT CGradientProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == AccessibleBar::PercentTextMessage()) return OnPercentText(wParam, lParam);
  LRESULT result = 0;
  if (DispatchMessageMap(kMessageMap, *this, message, wParam, lParam, result)) return result;
  return Default();
}

LRESULT CGradientProgressCtrl::OnGetObject(WPARAM flags, LPARAM objectId) {
  // The system's own answer for anything but the client area.
  if (static_cast<LONG>(objectId) != OBJID_CLIENT) return Default();
  AccessibleBar* bar = AccessibleBar::Create(m_hWnd, m_hLabel);
  if (!bar) return Default();
  const LRESULT result = ::LresultFromObject(kAccessibleInterfaceId, flags, bar);
  // The result holds a reference of its own.
  bar->Release();
  return result;
}

LRESULT CGradientProgressCtrl::OnPercentText(WPARAM size, LPARAM buffer) {
  wchar_t* text = reinterpret_cast<wchar_t*>(buffer);
  if (!text || size == 0) return 0;
  const std::string percent = PercentText(m_nPos.load(std::memory_order_relaxed));
  // Digits, '%' and the label: the label is the only text that may be wider.
  const int written =
      ::MultiByteToWideChar(CP_UTF8, 0, percent.c_str(), -1, text, static_cast<int>(size));
  if (written <= 0) text[0] = L'\0';
  text[size - 1] = L'\0';
  return written > 0 ? written - 1 : 0;
}

BOOL CGradientProgressCtrl::OnEraseBkgnd() { return TRUE; }

void CGradientProgressCtrl::OnPaint() {
  CPaintDC dc(this);
  Paint(dc);
}

void CGradientProgressCtrl::Paint(CDC& dc) {
  const int pos = m_nPos.load(std::memory_order_relaxed);
  RECT client;
  GetClientRect(&client);

  if (pos < m_nLower || pos > m_nUpper) {
    // Out of range: the plain button face, read now, and nothing else.
    UniqueBrush brush;
    FillWithColour(dc, brush, client, ::GetSysColor(COLOR_BTNFACE));
    return;
  }

  if (m_highContrast && m_highContrast()) {
    PaintHighContrast(dc, client, pos);
    return;
  }

  // An upper bound of 0 has no proportion to show: the flat background.
  const bool hasScale = m_nUpper != 0;
  int filledWidth = 0;
  if (hasScale) {
    filledWidth =
        static_cast<int>(static_cast<float>(static_cast<double>(pos) / m_nUpper * client.right));
  }
  DrawGradient(&dc, client, filledWidth);

  const SelectedObject font(dc.GetSafeHdc(), TextFont());
  if (pos == m_nLower) {
    dc.SetTextColor(m_clrBackground);
    dc.SetBkColor(m_clrBackground);
    dc.SetBkMode(OPAQUE);
    dc.DrawText(kBlankBox, -1, &client, kCentredLine);
  }

  if (m_bShowPercent && hasScale) {
    std::string text = PercentText(pos);
    dc.SetTextColor(m_clrText);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(&text[0], -1, &client, kCentredLine);
  }
}

void CGradientProgressCtrl::PaintHighContrast(CDC& dc, const RECT& client, int pos) {
  int filledWidth = 0;
  if (m_nUpper != 0) {
    filledWidth =
        static_cast<int>(static_cast<float>(static_cast<double>(pos) / m_nUpper * client.right));
  }
  const RECT filled = {0, 0, filledWidth, client.bottom};
  const RECT unfilled = {filledWidth, 0, client.right, client.bottom};
  UniqueBrush brush;
  FillWithColour(dc, brush, filled, ::GetSysColor(COLOR_HIGHLIGHT));
  FillWithColour(dc, brush, unfilled, ::GetSysColor(COLOR_WINDOW));

  std::string text = PercentText(pos);
  if (text.empty()) return;
  // The text is drawn twice, each time clipped to one part, so that each
  // glyph takes the text colour of what lies under it.
  HDC hdc = dc.GetSafeHdc();
  const SelectedObject font(hdc, TextFont());
  dc.SetBkMode(TRANSPARENT);
  const struct {
    const RECT& part;
    int colour;
  } parts[] = {{filled, COLOR_HIGHLIGHTTEXT}, {unfilled, COLOR_WINDOWTEXT}};
  for (const auto& part : parts) {
    const int saved = ::SaveDC(hdc);
    ::IntersectClipRect(hdc, part.part.left, part.part.top, part.part.right, part.part.bottom);
    dc.SetTextColor(::GetSysColor(part.colour));
    RECT area = client;
    dc.DrawText(&text[0], -1, &area, kCentredLine);
    ::RestoreDC(hdc, saved);
  }
}

void CGradientProgressCtrl::DrawGradient(CDC* target, const RECT& client, int& filledWidth) {
  UniqueBrush brush;
  CMemDC memDC(target);

  const int width = client.right;
  const int height = client.bottom;
  const RECT unfilled = {filledWidth, 0, width, height};
  const RECT whole = {0, 0, width, height};

  const int startR = Channel(m_clrStart, 0);
  const int startG = Channel(m_clrStart, 8);
  const int startB = Channel(m_clrStart, 16);
  const int dR = Channel(m_clrEnd, 0) - startR;
  const int dG = Channel(m_clrEnd, 8) - startG;
  const int dB = Channel(m_clrEnd, 16) - startB;

  int bands = std::abs(dR);
  if (std::abs(dG) > bands) bands = std::abs(dG);
  if (std::abs(dB) > bands) bands = std::abs(dB);
  if (bands == 0) {
    // Equal colours make no bands: show the flat background rather than
    // whatever the new off-screen bitmap holds.
    FillWithColour(memDC, brush, whole, m_clrBackground);
    return;
  }

  const float bandWidth = static_cast<float>(width) / bands;
  const float stepR = static_cast<float>(dR) / bands;
  const float stepG = static_cast<float>(dG) / bands;
  const float stepB = static_cast<float>(dB) / bands;

  for (int i = 0; i < bands; ++i) {
    const RECT band = {BandEdge(i, bandWidth), 0, BandEdge(i + 1, bandWidth), height + 1};
    const int red = BandChannel(startR, i, stepR);
    const int green = BandChannel(startG, i, stepG);
    const int blue = BandChannel(startB, i, stepB);
    FillWithColour(memDC, brush, band, RGB(red, green, blue));

    if (filledWidth == 0) {
      FillWithColour(memDC, brush, whole, m_clrBackground);
      return;
    }
    if (band.right > filledWidth) {
      FillWithColour(memDC, brush, unfilled, m_clrBackground);
      return;
    }
  }
}
