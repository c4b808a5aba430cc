#include "text/TextEncoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct DetectCase {
  const char* name;
  std::string bytes;
  TextEncoding expected;
};

void PrintTo(const DetectCase& c, std::ostream* out) { *out << c.name; }

class DetectEncodingTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectEncodingTest, TellsTheEncodingByTheBytes) {
  const DetectCase& c = GetParam();
  const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
  EXPECT_EQ(DetectEncoding(bytes, c.bytes.size()), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DetectEncodingTest, ::testing::Values(
    DetectCase{"Utf16LittleMark",   std::string("\xFF\xFE[\0", 4),   TextEncoding::kUtf16LittleEndian},
    DetectCase{"Utf16BigMark",      std::string("\xFE\xFF\0[", 4),   TextEncoding::kUtf16BigEndian},
    DetectCase{"Utf8Mark",          "\xEF\xBB\xBF[title]",           TextEncoding::kUtf8Marked},
    DetectCase{"Utf8MarkAlone",     "\xEF\xBB\xBF",                  TextEncoding::kUtf8Marked},
    DetectCase{"Utf8Unmarked",      "100=Ger\xC3\xA4t \xE3\x81\x82", TextEncoding::kUtf8},
    DetectCase{"Utf8FourBytes",     "100=\xF0\x9F\x98\x80",          TextEncoding::kUtf8},
    DetectCase{"Empty",             "",                              TextEncoding::kCodePage},
    DetectCase{"AsciiOnly",         "[title]\r\n100=Quelvo",         TextEncoding::kCodePage},
    DetectCase{"CodePageByte",      "1001=Schlie\xDF" "en",          TextEncoding::kCodePage},
    DetectCase{"CutAtTheEnd",       "100=\xE3\x81",                  TextEncoding::kCodePage},
    DetectCase{"Overlong",          "100=\xC0\xAF",                  TextEncoding::kCodePage},
    DetectCase{"Surrogate",         "100=\xED\xA0\x80",              TextEncoding::kCodePage},
    DetectCase{"BeyondUnicode",     "100=\xF4\x90\x80\x80",          TextEncoding::kCodePage},
    DetectCase{"LoneContinuation",  "100=\x81\x40",                  TextEncoding::kCodePage}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct FitCase {
  const char* name;
  std::wstring wide;
  std::string expected;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class FitUtf8Test : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitUtf8Test, CutsOnlyBetweenCharacters) {
  const FitCase& c = GetParam();
  FixedText text;
  FitUtf8(c.wide.c_str(), c.wide.size(), text);
  EXPECT_EQ(std::string(text), c.expected);
}

template <class Text>
Text Times(const Text& text, size_t count) {
  Text all;
  for (size_t i = 0; i < count; ++i) all += text;
  return all;
}

const std::string kUtf8Hiragana = "\xE3\x81\x82";
const std::string kUtf8Emoji = "\xF0\x9F\x98\x80";
// The longest text is 259 bytes: 86 three-byte characters (258 bytes); with
// "a" before them 86 as well (259); with "ab" only 85.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitUtf8Test,
    ::testing::Values(FitCase{"Empty", L"", ""},
                      FitCase{"Fits", L"Ger\u00E4t \u3042", "Ger\xC3\xA4t " + kUtf8Hiragana},
                      FitCase{"Ascii300", std::wstring(300, L'v'), std::string(259, 'v')},
                      FitCase{"ThreeBytesExactly", L"a" + std::wstring(100, L'\u3042'),
                              "a" + Times(kUtf8Hiragana, 86)},
                      FitCase{"ThreeBytesOneOver", L"ab" + std::wstring(100, L'\u3042'),
                              "ab" + Times(kUtf8Hiragana, 85)},
                      // Surrogate pairs: 64 four-byte characters are 256 bytes, a 65th would
                      // need 260.
                      FitCase{"SurrogatePairs", Times(std::wstring(L"\U0001F600"), 70),
                              Times(kUtf8Emoji, 64)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
