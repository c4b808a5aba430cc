// A Unicode lang.ini must read as the platform's profile reader reads it:
// each table is written as UTF-16 with its mark, which the platform reads
// itself, and the lookup of UTF-8 tables is compared with it.
#include "text/IniTable.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"
#include "harness/support/Widen.h"
#include "tests/text/AllocationBudget.h"

namespace {

constexpr DWORD kValueChars = 1024;
constexpr unsigned kByteMask = 0xFF;
constexpr int kByteBits = 8;
// Given back for a missing key only.
constexpr wchar_t kMissing[] = L"<missing>";

struct Lookup {
  const char* section;
  const char* key;
};

struct IniCase {
  const char* name;
  std::wstring table;
  std::vector<Lookup> lookups;
};

void PrintTo(const IniCase& c, std::ostream* out) { *out << c.name; }

std::vector<unsigned char> Utf16File(const std::wstring& text) {
  std::vector<unsigned char> bytes = {0xFF, 0xFE};
  for (wchar_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & kByteMask));
    bytes.push_back(static_cast<unsigned char>((c >> kByteBits) & kByteMask));
  }
  return bytes;
}

class IniValueTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniValueTest, ReadsAsThePlatformReadsUtf16) {
  const IniCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder / "table.ini";
  ASSERT_TRUE(WriteBytes(path, Utf16File(c.table)));
  const std::wstring widePath = Widen(path.c_str());

  for (const Lookup& lookup : c.lookups) {
    wchar_t platform[kValueChars] = L"";
    ::GetPrivateProfileStringW(Widen(lookup.section).c_str(), Widen(lookup.key).c_str(), kMissing,
                               platform, kValueChars, widePath.c_str());
    std::wstring ours;
    if (!FindIniValue(c.table, lookup.section, lookup.key, ours)) ours = kMissing;
    EXPECT_EQ(ours, std::wstring(platform)) << "[" << lookup.section << "] " << lookup.key;
  }
}

const std::vector<Lookup> kUsual = {{"title", "100"},
                                    {"message", "1021"},
                                    {"message", "1022"},
                                    {"control", "1001"},
                                    {"other", "100"}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, IniValueTest, ::testing::Values(
    IniCase{"Plain", L"[title]\r\n100=Quelvo \u30C7\u30D0\u30A4\u30B9\r\n[message]\r\n1021=a\r\n", kUsual},
    IniCase{"LineFeedsOnly", L"[title]\n100=one\n[message]\n1021=two", kUsual},
    IniCase{"BlanksAround", L"  [title]  \r\n  100  =  spaced value \t\r\n[message]\r\n\t1021\t=\tx\r\n", kUsual},
    IniCase{"CaseOfNames", L"[TITLE]\r\n100=upper\r\n[Message]\r\n1021=mixed\r\n", kUsual},
    IniCase{"Quotes", L"[message]\r\n1021=\"quoted\"\r\n1022='single'\r\n[title]\r\n100=\"half\r\n", kUsual},
    IniCase{"EmptyAndNoEquals", L"[message]\r\n1021=\r\n1022\r\n[title]\r\n", kUsual},
    IniCase{"SectionTwice", L"[message]\r\n1021=a\r\n[title]\r\n100=t\r\n[message]\r\n1021=b\r\n1022=c\r\n", kUsual},
    IniCase{"FirstKeyWins", L"[message]\r\n1021=first\r\n1021=second\r\n", kUsual},
    IniCase{"CommentsAndJunk", L"; comment\r\n[title]\r\n;100=commented\r\n100=v ; not a comment\r\n[control\r\n1001=in title\r\n", kUsual},
    IniCase{"EqualsInValue", L"[title]\r\n100=a=b\r\n", kUsual},
    IniCase{"KeyBeforeAnySection", L"100=nowhere\r\n[title]\r\n", kUsual}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Each line of the table is read once: building it asks for a few times the
// table's own size, however many lines it has. A line's search that ran on
// into the lines after it, copying them, would ask for the square of that:
// about a hundred gigabytes for this table of a few megabytes, stopped by the
// budget at its first megabytes.
TEST(IniTableWork, GrowsWithTheTableNotWithItsSquare) {
  constexpr int kCommentLines = 50000;
  constexpr std::size_t kTimesTheTable = 4;
  std::wstring table = L"[message]\r\n";
  for (int line = 0; line < kCommentLines; ++line) {
    table += L"; comment line " + std::to_wstring(line) + L", a text without a key\r\n";
  }
  table += L"1021=last\r\n";
  const std::size_t tableBytes = table.size() * sizeof(wchar_t);

  std::wstring value;
  bool found = false;
  bool exceeded = false;
  {
    // Nothing but the table's reading within: a failure's message takes
    // memory too.
    AllocationBudget budget(kTimesTheTable * tableBytes);
    try {
      found = IniTable(table).Find("message", "1021", value);
    } catch (const std::bad_alloc&) {
      exceeded = true;
    }
  }
  EXPECT_FALSE(exceeded) << "reading the table asked for more than " << kTimesTheTable
                         << " times its size (" << tableBytes << " bytes)";
  EXPECT_TRUE(found);
  EXPECT_EQ(value, L"last");
}

}  // namespace
