/*
 * Checks that JsonWriter builds JSON text from strings, keys, numbers and nested containers. A
 * parameterized suite passes each EscapeCase's input to String and compares Text with the expected
 * body wrapped in quotes. The other tests chain Begin, Key, value and End calls on one writer and
 * compare the whole result. Every comma and colon in the expected text comes from the writer,
 * never from the caller.
 */
#include "records/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct EscapeCase {
  const char* name;
  std::string input;
  std::string written;  // between the quotes
};

// Lets gtest name a failing case by its name instead of printing its bytes, several of which are
// not valid UTF-8.
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

class JsonStringTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonStringTest, EscapesAndKeepsValidUtf8) {
  const EscapeCase& c = GetParam();
  JsonWriter json;
  json.String(c.input);
  // Only the body between the quotes differs per case; bytes that do not form valid UTF-8 each
  // become the same three-byte sequence, so "CutAtTheEnd" yields two of them.
  EXPECT_EQ(json.Text(), "\"" + c.written + "\"");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, JsonStringTest, ::testing::Values(
    EscapeCase{"Plain",            "KALDER_IMG.qv9",            "KALDER_IMG.qv9"},
    EscapeCase{"QuoteAndBackslash", "C:\\a \"b\"",              "C:\\\\a \\\"b\\\""},
    EscapeCase{"ShortEscapes",     "\b\f\n\r\t",                "\\b\\f\\n\\r\\t"},
    EscapeCase{"OtherControls",    std::string("\x01\x1F\x7F", 3), "\\u0001\\u001F\\u007F"},
    EscapeCase{"NulInside",        std::string("a\0b", 3),      "a\\u0000b"},
    EscapeCase{"SlashLeftAlone",   "a/b",                       "a/b"},
    EscapeCase{"TwoByteUtf8",      "Ger\xC3\xA4t",              "Ger\xC3\xA4t"},
    EscapeCase{"ThreeByteUtf8",    "\xE3\x83\x87\xE3\x83\x90",  "\xE3\x83\x87\xE3\x83\x90"},
    EscapeCase{"FourByteUtf8",     "\xF0\x9F\x98\x80",          "\xF0\x9F\x98\x80"},
    EscapeCase{"CodePageByte",     "Schlie\xDF" "en",           "Schlie\xEF\xBF\xBD" "en"},
    EscapeCase{"StrayContinuation", "a\x80" "b",                "a\xEF\xBF\xBD" "b"},
    EscapeCase{"CutAtTheEnd",      "a\xE3\x83",                 "a\xEF\xBF\xBD\xEF\xBF\xBD"},
    EscapeCase{"Overlong",         "\xC0\xAF",                  "\xEF\xBF\xBD\xEF\xBF\xBD"},
    EscapeCase{"Surrogate",        "\xED\xA0\x80",              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    EscapeCase{"BeyondUnicode",    "\xF4\x90\x80\x80",          "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    EscapeCase{"LeadThenQuote",    "\xC3\"",                    "\xEF\xBF\xBD\\\""}));
// clang-format on

TEST(JsonWriterTest, PlacesCommasAndColonsInNestedValues) {
  JsonWriter json;
  json.BeginObject();
  json.Key("version").String("1.0.0");
  json.Key("stages").BeginArray();
  json.BeginObject().Key("file").String("a").Key("bytes").Number(1028u).EndObject();
  json.BeginObject().Key("file").String("b").Key("ok").Bool(false).EndObject();
  json.EndArray();
  // Empty containers hold no comma, yet each still gets one before its key.
  json.Key("empty").BeginArray().EndArray();
  json.Key("none").BeginObject().EndObject();
  json.Key("code").Number(-7);
  // A null string pointer is written as the JSON literal null, not as an empty string.
  json.Key("text").String(nullptr);
  json.EndObject();
  EXPECT_EQ(json.Text(),
            "{\"version\":\"1.0.0\",\"stages\":[{\"file\":\"a\",\"bytes\":1028},"
            "{\"file\":\"b\",\"ok\":false}],\"empty\":[],\"none\":{},\"code\":-7,\"text\":null}");
}

TEST(JsonWriterTest, KeysAreEscapedToo) {
  JsonWriter json;
  // Keys go through the same escaping as String values.
  json.BeginObject().Key("a\"\n").Null().EndObject();
  EXPECT_EQ(json.Text(), "{\"a\\\"\\n\":null}");
}

TEST(JsonWriterTest, NumbersKeepTheirRangeAndNonFiniteBecomesNull) {
  JsonWriter json;
  json.BeginArray();
  // The integer overloads keep the full 64-bit range, so both extremes appear digit for digit.
  json.Number(std::numeric_limits<unsigned long long>::max());
  json.Number(std::numeric_limits<long long>::min());
  // The second argument is the number of decimals: 1.23456 with 3 gives 1.235, and 0.5 with 0
  // gives 0.
  json.Number(1.23456, 3);
  json.Number(0.5, 0);
  // NaN and infinity have no JSON form, so both come out as null.
  json.Number(std::nan(""), 2);
  json.Number(std::numeric_limits<double>::infinity(), 2);
  json.EndArray();
  EXPECT_EQ(json.Text(), "[18446744073709551615,-9223372036854775808,1.235,0,null,null]");
}

}  // namespace
