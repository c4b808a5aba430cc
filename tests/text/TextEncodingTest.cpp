/*
 * Checks three text helpers on fixed inputs: DetectEncoding picks an encoding from raw bytes,
 * DecodeText turns bytes back into wide text in a given encoding, and FitUtf8 writes wide text as
 * UTF-8 into a FixedText without splitting a character. Each helper has a value-parameterized
 * gtest suite fed from a table of named structs, with PrintTo overloads and name lambdas labelling
 * each case by its name. The decode suite writes its bytes with the harness's Encode, then checks
 * detection before decoding on those same bytes.
 */
#include "text/TextEncoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness/support/EncodedText.h"

namespace {

// Bytes are held in a std::string so the UTF-16 cases can carry NUL bytes, which is why those two
// are built with an explicit length of 4.
struct DetectCase {
  const char* name;
  std::string bytes;
  TextEncoding expected;
};

// gtest finds this through argument-dependent lookup, so a failure prints the case's name rather
// than a dump of the struct's bytes.
void PrintTo(const DetectCase& c, std::ostream* out) { *out << c.name; }

class DetectEncodingTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectEncodingTest, TellsTheEncodingByTheBytes) {
  const DetectCase& c = GetParam();
  // DetectEncoding takes unsigned bytes; passing size() rather than a string length keeps embedded
  // NULs and lets the Empty case pass zero bytes.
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

// A text written in each encoding a table may come in, by the harness's own
// encoder: told apart by its bytes and decoded back whole, its mark left out.
struct DecodeCase {
  const char* name;
  Encoding written;
  TextEncoding told;
  std::wstring text;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, GivesBackTheTextWrittenInEachEncoding) {
  const DecodeCase& c = GetParam();
  const std::string bytes = Encode(c.text, c.written);
  ASSERT_FALSE(bytes.empty());
  // A '?' in the bytes that the text itself lacks shows the code page could not hold some
  // character, so on such a machine the code-page case is skipped rather than failed.
  if (c.written == Encoding::kCodePage && c.text.find(L'?') == std::wstring::npos &&
      bytes.find('?') != std::string::npos) {
    GTEST_SKIP() << "the PC's code page has no form of this text";
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_EQ(DetectEncoding(data, bytes.size()), c.told);
  // Decodes with the expected encoding rather than the detected one, so a detection failure above
  // does not also hide the decoding result.
  EXPECT_EQ(DecodeText(data, bytes.size(), c.told), c.text);
}

// The three texts cover letters a single-byte code page can hold, characters inside the BMP only,
// and a character beyond the BMP that UTF-16 writes as a surrogate pair and UTF-8 as four bytes.
const std::wstring kGerman = L"[title]\r\n100=Ger\u00E4t schlie\u00DFen";
const std::wstring kJapanese = L"[title]\r\n100=\u30C7\u30D0\u30A4\u30B9";
const std::wstring kKoreanAndEmoji = L"[message]\r\n2000=\uC7A5\uCE58 \U0001F600";
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DecodeTextTest, ::testing::Values(
    DecodeCase{"Utf16LittleEndian", Encoding::kUtf16Little, TextEncoding::kUtf16LittleEndian, kJapanese},
    DecodeCase{"Utf16LittleEndianPair", Encoding::kUtf16Little, TextEncoding::kUtf16LittleEndian, kKoreanAndEmoji},
    DecodeCase{"Utf16BigEndian",    Encoding::kUtf16Big,    TextEncoding::kUtf16BigEndian,    kKoreanAndEmoji},
    DecodeCase{"Utf8Marked",        Encoding::kUtf8Marked,  TextEncoding::kUtf8Marked,        kJapanese},
    DecodeCase{"Utf8",              Encoding::kUtf8,        TextEncoding::kUtf8,              kKoreanAndEmoji},
    DecodeCase{"CodePage",          Encoding::kCodePage,    TextEncoding::kCodePage,          kGerman}),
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
  // The result is read back through FixedText's conversion to std::string and compared byte for
  // byte.
  FitUtf8(c.wide.c_str(), c.wide.size(), text);
  EXPECT_EQ(std::string(text), c.expected);
}

// Concatenates count copies of text; works for std::string and std::wstring alike, and a count of
// 0 gives an empty text.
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
