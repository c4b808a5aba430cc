// Started without arguments, the dialog's controls are where its template
// puts them, at the template's size and visibility; the bench's tally moves
// static 1007 only under /repeat (the bench loop's tests hold that). The
// table is written apart from Quelvo.rc, in dialog units.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/resource.h"
#include "harness/session/ProgramSession.h"

namespace {

struct TemplateControl {
  int id;
  RECT units;  // left, top, right, bottom
  bool visible;
};

// IDC_STATIC: the template gives the banner no id of its own.
constexpr int kStaticId = 0xFFFF;
constexpr int kLowWord = 0xFFFF;

const TemplateControl kTemplate[] = {
    {IDCANCEL, {149, 62, 149 + 78, 62 + 17}, true},
    {IDC_UPDATE_FRAME, {1, 54, 1 + 130, 54 + 30}, true},
    {IDC_UPDATE_BUTTON, {4, 62, 4 + 119, 62 + 17}, true},
    {IDC_DEVICE_STATUS, {1, 86, 1 + 181, 86 + 21}, true},
    {IDC_PROGRESS, {0, 150, 239, 150 + 12}, true},
    {IDC_STAGE_TEXT, {0, 124, 239, 124 + 23}, true},
    {IDC_RESULT_TEXT, {0, 170, 150, 170 + 10}, true},
    {IDC_WEB_ADDRESS, {170, 169, 170 + 69, 169 + 11}, false},
    {IDC_SPARE_TEXT, {202, 92, 202 + 37, 92 + 12}, false},
};

// The dialog's client area in dialog units: another process cannot ask for
// the dialog's base units, so the client area gives the scale.
constexpr SIZE kClientUnits = {242, 184};

// The banner's top left: its size follows the screen's resolution.
constexpr POINT kBannerUnits = {12, 8};

RECT InClient(HWND dialog, HWND control) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT InPixels(HWND dialog, const RECT& units) {
  RECT client{};
  ::GetClientRect(dialog, &client);
  const auto x = [&](LONG u) { return ::MulDiv(u, client.right, kClientUnits.cx); };
  const auto y = [&](LONG u) { return ::MulDiv(u, client.bottom, kClientUnits.cy); };
  return RECT{x(units.left), y(units.top), x(units.right), y(units.bottom)};
}

// Dialog units round differently on the way to pixels: two pixels apart is
// the same place.
constexpr LONG kRounding = 2;

void ExpectNear(const RECT& shown, const RECT& expected, int id) {
  EXPECT_LE(std::abs(shown.left - expected.left), kRounding) << "control " << id;
  EXPECT_LE(std::abs(shown.top - expected.top), kRounding) << "control " << id;
  EXPECT_LE(std::abs(shown.right - expected.right), kRounding) << "control " << id;
  EXPECT_LE(std::abs(shown.bottom - expected.bottom), kRounding) << "control " << id;
}

TEST(Template, WithoutArgumentsEveryControlIsWhereTheTemplatePutsIt) {
  if (!ProgramSession::HasDeviceLibrary()) GTEST_SKIP() << kNoDeviceLibrary;
  ProgramSession session;
  ASSERT_TRUE(session.folder.AddDeviceLibrary());
  ASSERT_TRUE(session.Start()) << session.FailedStep();
  const HWND dialog = session.dialog.Handle();
  for (const TemplateControl& c : kTemplate) {
    const HWND control = session.dialog.Control(c.id);
    ASSERT_TRUE(control) << "control " << c.id;
    ExpectNear(InClient(dialog, control), InPixels(dialog, c.units), c.id);
    EXPECT_EQ(::IsWindowVisible(control) != FALSE, c.visible) << "control " << c.id;
  }
  const HWND banner = session.dialog.Picture();
  ASSERT_TRUE(banner);
  EXPECT_EQ(::GetDlgCtrlID(banner) & kLowWord, kStaticId);
  const RECT corner =
      InPixels(dialog, RECT{kBannerUnits.x, kBannerUnits.y, kBannerUnits.x, kBannerUnits.y});
  const RECT shown = InClient(dialog, banner);
  EXPECT_LE(std::abs(shown.left - corner.left), kRounding);
  EXPECT_LE(std::abs(shown.top - corner.top), kRounding);
}

}  // namespace
