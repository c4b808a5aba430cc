// The dialog at 96, 120, 144 and 192 DPI, as Wine shows a program started after the
// resolution was set: the banner and the percentage grow with it, and no
// text of the four sample tables is wider (or, wrapped, taller) than the
// control it goes to.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProgressLook.h"
#include "app/resource.h"
#include "base/SelectedObject.h"
#include "base/UniqueResource.h"
#include "files/Utf8Path.h"
#include "harness/session/LangTexts.h"
#include "harness/session/ProgramSession.h"
#include "harness/support/TestFiles.h"
#include "harness/uidriver/Poll.h"
#include "harness/uidriver/WindowCapture.h"
#include "text/LangKeys.h"
#include "text/LangText.h"

namespace {

// SetDpi writes LogPixels under this key of the current user, and TearDown deletes the value
// again, so a program started after the test does not keep a scaled resolution.
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";
constexpr int kBaseDpi = 96;
// 144 is 150 percent of 96; the first test expects the banner to grow by exactly that ratio.
constexpr int kScaledDpi = 144;
// The template's font, written apart from Quelvo.rc: 10 points, bold,
// "System".
constexpr int kTemplatePoints = 10;
constexpr int kTemplateWeight = 700;

// Only a program started after this call shows the new resolution, so Show calls it before each
// start.
void SetDpi(DWORD dpi) {
  ::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &dpi, sizeof dpi);
}

// What one start of the program shows, measured in pixels.
struct Shown {
  SIZE banner{};
  int percentHeight = 0;
  RECT controls[3]{};  // update button, status line, stage line: client sizes
};

// The order here gives the indices of Shown::controls and of Placed::control.
constexpr int kMeasured[] = {IDC_UPDATE_BUTTON, IDC_DEVICE_STATUS, IDC_STAGE_TEXT};

// Rows of the bar that hold the percentage's colour.
int TextRows(const uidriver::PixelImage& image) {
  // Packs the colour as 0xRRGGBB, the form each captured Pixel value is compared with.
  const std::uint32_t text =
      (GetRValue(kProgressText) << 16) | (GetGValue(kProgressText) << 8) | GetBValue(kProgressText);
  int first = -1;
  int last = -1;
  // Each row stops at its first matching pixel, and the result spans the first to the last
  // matching row, with the rows between them: matches in rows 5 and 16 give 12.
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.Pixel(x, y) != text) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  // 0 when no pixel has the colour, as before the bar has painted; Show waits until this is above
  // 0.
  return first < 0 ? 0 : last - first + 1;
}

class AtResolution : public ::testing::Test {
 protected:
  void TearDown() override { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels); }

  // Each call starts a fresh program at `dpi` and measures the banner's window size, the height of
  // the percentage text and the client sizes of the three controls.
  Shown Show(DWORD dpi) {
    SetDpi(dpi);
    Shown shown;
    ProgramSession program;
    program.folder.AddSampleLangIni();
    program.folder.AddDeviceLibrary();
    EXPECT_TRUE(program.Start()) << program.FailedStep();
    RECT banner{};
    ::GetWindowRect(program.dialog.Picture(), &banner);
    shown.banner = {banner.right - banner.left, banner.bottom - banner.top};
    RECT bar{};
    ::GetWindowRect(program.dialog.Control(IDC_PROGRESS), &bar);
    // Once the dialog has painted.
    uidriver::WaitUntil([&] {
      shown.percentHeight = TextRows(uidriver::CaptureScreenRect(bar));
      return shown.percentHeight > 0;
    });
    for (size_t i = 0; i < 3; ++i) {
      ::GetClientRect(program.dialog.Control(kMeasured[i]), &shown.controls[i]);
    }
    return shown;
  }
};

struct Placed {
  int control;  // index into kMeasured
  const char* section;
  const char* key;
};

// Both button captions go to the update button, both attachment messages to the status line, and
// the stage and end texts to the stage line.
const Placed kPlaced[] = {
    {0, lang::kSectionControl, lang::kUpdateCaption},
    {0, lang::kSectionControl, lang::kCancelCaption},
    {1, lang::kSectionMessage, lang::kDeviceAttached},
    {1, lang::kSectionMessage, lang::kDeviceNotAttached},
    {2, lang::kSectionMessage, lang::kStageFirmware},
    {2, lang::kSectionMessage, lang::kStageImage},
    {2, lang::kSectionMessage, lang::kStagePcm},
    {2, lang::kSectionMessage, lang::kStageData},
    {2, lang::kSectionMessage, lang::kUpdateComplete},
    {2, lang::kSectionMessage, lang::kNoUpdateFile},
};

void ExpectTextsFit(const Shown& shown, int dpi) {
  LOGFONTW font{};
  // A negative height asks for that character height: MulDiv(10, 144, 72) gives 20 pixels at 144
  // DPI, and 13 at 96.
  font.lfHeight = -::MulDiv(kTemplatePoints, dpi, 72);
  font.lfWeight = kTemplateWeight;
  lstrcpyW(font.lfFaceName, L"System");
  const UniqueFont made(::CreateFontIndirectW(&font));
  const UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  const SelectedObject selected(dc.get(), made.get());
  for (const char* table :
       {"lang.ini", "lang\\de\\lang.ini", "lang\\ja\\lang.ini", "lang\\ko\\lang.ini"}) {
    for (const Placed& placed : kPlaced) {
      const std::string text = LangIniText(BinPath(table), placed.section, placed.key);
      const RECT& control = shown.controls[placed.control];
      // The width is the control's client width, so DT_WORDBREAK wraps at it; with DT_CALCRECT,
      // DrawTextW only measures and sets the rectangle.
      RECT need = {0, 0, control.right, 0};
      std::wstring wide;
      ASSERT_TRUE(WideFromUtf8(text.c_str(), wide)) << table << " " << placed.key;
      // A caption must fit the button's width on one line; every other text may wrap and must fit
      // the control's height.
      if (placed.control == 0) {
        ::DrawTextW(dc.get(), wide.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
        EXPECT_LE(need.right, control.right) << table << " " << placed.key << " at " << dpi;
      } else {
        ::DrawTextW(dc.get(), wide.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK);
        EXPECT_LE(need.bottom, control.bottom) << table << " " << placed.key << " at " << dpi;
      }
    }
  }
}

TEST_F(AtResolution, TheBannerAndThePercentageGrowAndEveryTextFits) {
  const Shown base = Show(kBaseDpi);
  const Shown scaled = Show(kScaledDpi);
  ASSERT_GT(base.banner.cx, 0);
  // 144/96 is 1.5, so a banner 300 pixels wide must become 450, within 2 pixels.
  EXPECT_NEAR(scaled.banner.cx, base.banner.cx * kScaledDpi / kBaseDpi, 2);
  EXPECT_NEAR(scaled.banner.cy, base.banner.cy * kScaledDpi / kBaseDpi, 2);
  ASSERT_GT(base.percentHeight, 0);
  // The percentage must grow at least 1.25 times: 12 rows at 96 DPI need at least 15 at 144.
  EXPECT_GE(scaled.percentHeight * 4, base.percentHeight * 5)
      << base.percentHeight << " rows at 96 DPI, " << scaled.percentHeight << " at 144";
  ExpectTextsFit(base, kBaseDpi);
  ExpectTextsFit(scaled, kScaledDpi);
}

// The two other steps a display's settings offer between and beyond.
TEST_F(AtResolution, EveryTextFitsAt125And200Percent) {
  // 120 and 192 are 125 and 200 percent of 96.
  for (const int dpi : {120, 192}) {
    const Shown shown = Show(static_cast<DWORD>(dpi));
    // A button with no client width would mean nothing was measured at this resolution.
    ASSERT_GT(shown.controls[0].right, 0) << dpi;
    ExpectTextsFit(shown, dpi);
  }
}

}  // namespace
