// The dialog's texts come through in any script, whatever encoding lang.ini
// was saved in; read back from the window as UTF-16, so that nothing passes
// through a code page on the way. What lang.ini lacks shows in English.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness/session/BoxTexts.h"
#include "harness/session/ProgramSession.h"
#include "harness/support/EncodedText.h"
#include "harness/support/Widen.h"
#include "text/LangKeys.h"
#include "text/LangText.h"

namespace {

using uidriver::MessageBoxWindow;

// The caption, the two buttons and the status line without a device.
struct DialogTexts {
  std::wstring caption;
  std::wstring cancel;
  std::wstring update;
  std::wstring status;
};

std::wstring Section(const char* name) { return L"[" + Widen(name) + L"]\r\n"; }

// An empty text leaves its key out.
std::wstring Line(const char* key, const std::wstring& value) {
  return value.empty() ? std::wstring() : Widen(key) + L"=" + value + L"\r\n";
}

std::wstring TableOf(const DialogTexts& t) {
  return Section(lang::kSectionTitle) + Line(lang::kWindowTitle, t.caption) +
         Section(lang::kSectionControl) + Line(lang::kCancelCaption, t.cancel) +
         Line(lang::kUpdateCaption, t.update) + Section(lang::kSectionMessage) +
         Line(lang::kDeviceNotAttached, t.status);
}

DialogTexts BuiltInTexts() {
  return {Widen(BuiltInLangText(lang::kSectionTitle, lang::kWindowTitle)),
          Widen(BuiltInLangText(lang::kSectionControl, lang::kCancelCaption)),
          Widen(BuiltInLangText(lang::kSectionControl, lang::kUpdateCaption)),
          Widen(BuiltInLangText(lang::kSectionMessage, lang::kDeviceNotAttached))};
}

// "Quelvo デバイス更新", "閉じる", "デバイスを更新", "デバイスが接続されていません。"
const DialogTexts kJapanese{
    L"Quelvo \u30C7\u30D0\u30A4\u30B9\u66F4\u65B0", L"\u9589\u3058\u308B",
    L"\u30C7\u30D0\u30A4\u30B9\u3092\u66F4\u65B0",
    L"\u30C7\u30D0\u30A4\u30B9\u304C\u63A5\u7D9A\u3055\u308C\u3066\u3044\u307E\u305B\u3093\u3002"};
// "Quelvo 장치 업데이트", "닫기", "장치 업데이트", "장치가 연결되지 않았습니다."
const DialogTexts kKorean{L"Quelvo \uC7A5\uCE58 \uC5C5\uB370\uC774\uD2B8", L"\uB2EB\uAE30",
                          L"\uC7A5\uCE58 \uC5C5\uB370\uC774\uD2B8",
                          L"\uC7A5\uCE58\uAC00 \uC5F0\uACB0\uB418\uC9C0 "
                          L"\uC54A\uC558\uC2B5\uB2C8\uB2E4."};
// "Quelvo Geräte-Update", "Schließen", "Gerät aktualisieren", "Gerät nicht angeschlossen."
const DialogTexts kGerman{L"Quelvo Ger\u00E4te-Update", L"Schlie\u00DFen",
                          L"Ger\u00E4t aktualisieren", L"Ger\u00E4t nicht angeschlossen."};
const DialogTexts kAscii{L"Quelvo Update", L"Close", L"Update", L"Not attached."};

// A 259-byte buffer holds "ab" and 85 three-byte characters: the 86th is left
// out whole.
constexpr size_t kLongCharacters = 100;
constexpr size_t kCharactersThatFit = 85;
const std::wstring kHiragana(1, L'\u3042');
std::wstring Repeated(const std::wstring& text, size_t count) {
  std::wstring all;
  for (size_t i = 0; i < count; ++i) all += text;
  return all;
}
const DialogTexts kLongJapanese{L"ab" + Repeated(kHiragana, kLongCharacters), L"x", L"y", L"z"};
const DialogTexts kLongJapaneseCut{L"ab" + Repeated(kHiragana, kCharactersThatFit), L"x", L"y",
                                   L"z"};

const DialogTexts kOnlyTheCaption{kJapanese.caption, L"", L"", L""};
const DialogTexts kCaptionAndBuiltIn{kJapanese.caption, BuiltInTexts().cancel,
                                     BuiltInTexts().update, BuiltInTexts().status};

struct EncodingCase {
  const char* name;
  bool hasTable;
  Encoding encoding;
  DialogTexts texts;
  DialogTexts shown;
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class LangEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(LangEncoding, ShowsEveryTextWhole) {
  const EncodingCase& c = GetParam();
  ProgramSession session;
  if (c.hasTable) {
    ASSERT_TRUE(session.folder.WriteLangIni(Encode(TableOf(c.texts), c.encoding)));
  }
  session.folder.AddDeviceLibrary();
  ASSERT_TRUE(session.Start()) << session.FailedStep();

  const uidriver::DialogWindow& dialog = session.dialog;
  EXPECT_EQ(dialog.WideCaption(), c.shown.caption);
  EXPECT_EQ(dialog.WideControlText(IDCANCEL), c.shown.cancel);
  EXPECT_EQ(dialog.WideControlText(IDC_UPDATE_BUTTON), c.shown.update);
  EXPECT_EQ(dialog.WideControlText(IDC_DEVICE_STATUS), c.shown.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LangEncoding,
    ::testing::Values(
        EncodingCase{"Utf16LittleEndian", true, Encoding::kUtf16Little, kJapanese, kJapanese},
        EncodingCase{"Utf16BigEndian", true, Encoding::kUtf16Big, kKorean, kKorean},
        EncodingCase{"Utf8Marked", true, Encoding::kUtf8Marked, kKorean, kKorean},
        EncodingCase{"Utf8", true, Encoding::kUtf8, kJapanese, kJapanese},
        EncodingCase{"Utf8German", true, Encoding::kUtf8, kGerman, kGerman},
        EncodingCase{"Utf8CutAtACharacter", true, Encoding::kUtf8, kLongJapanese, kLongJapaneseCut},
        // Bytes beyond ASCII that are no UTF-8 ("\xDF" of "Schließen" in the
        // code page): read through the code page, as they always were.
        EncodingCase{"CodePage", true, Encoding::kCodePage, kGerman, kGerman},
        EncodingCase{"CodePageAscii", true, Encoding::kCodePage, kAscii, kAscii},
        EncodingCase{"KeysMissing", true, Encoding::kUtf8, kOnlyTheCaption, kCaptionAndBuiltIn},
        EncodingCase{"NoLangIni", false, Encoding::kUtf8, {}, BuiltInTexts()}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) {
      return std::string(info.param.name);
    });

// The fixed box texts read as they always did unless lang.ini translates them.
struct BoxCase {
  const char* name;
  std::wstring translation;  // empty: lang.ini has no such key
  std::wstring shown;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class LangBoxText : public ::testing::TestWithParam<BoxCase> {};

TEST_P(LangBoxText, ShowsTheTranslationOrTheFixedText) {
  const BoxCase& c = GetParam();
  ProgramSession session;
  const std::wstring table = TableOf(kJapanese) + Line(lang::kBoxLibraryUnloaded, c.translation);
  ASSERT_TRUE(session.folder.WriteLangIni(Encode(table, Encoding::kUtf8)));
  // Without the device library every probe shows the "unloaded" box.
  ASSERT_TRUE(session.Start()) << session.FailedStep();

  MessageBoxWindow box = session.app.WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.Text(), Narrow(c.shown, CP_UTF8));
}

// "ZumelUSB.dll が読み込まれていません"
const std::wstring kUnloadedInJapanese =
    L"ZumelUSB.dll \u304C\u8AAD\u307F\u8FBC\u307E\u308C\u3066\u3044\u307E\u305B\u3093";

INSTANTIATE_TEST_SUITE_P(
    Cases, LangBoxText,
    ::testing::Values(BoxCase{"Translated", kUnloadedInJapanese, kUnloadedInJapanese},
                      BoxCase{"NotTranslated", L"", Widen(kLibraryUnloaded)}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
