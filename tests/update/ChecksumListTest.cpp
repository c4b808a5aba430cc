// The checksum list: what sha256sum writes is taken, everything else refuses
// the whole list with the line that did, and names are found as Windows
// finds files.
#include "update/ChecksumList.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"

namespace {

// Two 64-digit hex digests; kDigestBUpper is kDigestB in capitals, used to show that hex is given
// back lowered.
const std::string kDigestA = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
const std::string kDigestB = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";
const std::string kDigestBUpper =
    "2CF24DBA5FB0A30E26E83B2AC5B9E29E1B161E5C1FA7425E73043362938B9824";

using Refusal = ChecksumList::Refusal;

struct ListCase {
  const char* what;
  std::string text;
  Refusal refusal;
  unsigned line;
  // Looked up after a list that was taken: the name and the digest it must
  // give, or "" for a name that must not be found.
  const char* name;
  std::string digest;
};

TEST(ChecksumListTest, TakesWhatSha256sumWritesAndRefusesTheRestWhole) {
  const ListCase cases[] = {
      {"text mode", kDigestA + "  firmware.qv9\n", Refusal::kNone, 0, "firmware.qv9", kDigestA},
      {"binary marker", kDigestA + " *fdata.qvx\n", Refusal::kNone, 0, "fdata.qvx", kDigestA},
      {"upper-case hex is given back in lower case", kDigestBUpper + "  fdata.qvx\n",
       Refusal::kNone, 0, "fdata.qvx", kDigestB},
      {"names compare case aside", kDigestA + "  KALDER_IMG.qv9\n", Refusal::kNone, 0,
       "kalder_img.QV9", kDigestA},
      {"a name that is listed only in part is not listed", kDigestA + "  firmware.qv9\n",
       Refusal::kNone, 0, "firmware.qv", ""},
      {"a trailing space belongs to the name", kDigestA + "  firmware.qv9 \n", Refusal::kNone, 0,
       "firmware.qv9", ""},
      {"line ends of Windows, a blank line and no final line end",
       kDigestA + "  a.qv9\r\n\r\n" + kDigestB + "  fdata.qvx", Refusal::kNone, 0, "fdata.qvx",
       kDigestB},
      {"a UTF-8 mark before the first line", "\xEF\xBB\xBF" + kDigestA + "  firmware.qv9\n",
       Refusal::kNone, 0, "firmware.qv9", kDigestA},
      {"a name escaped as sha256sum escapes a backslash",
       "\\" + kDigestA + "  odd\\\\name\n" + kDigestB + "  fdata.qvx\n", Refusal::kNone, 0,
       "odd\\name", kDigestA},
      {"UTF-8 names fold beyond ASCII", kDigestA + "  \xC3\xA4nderung.qv9\n", Refusal::kNone, 0,
       "\xC3\x84NDERUNG.qv9", kDigestA},

      {"a digest one digit short", kDigestA.substr(1) + "  firmware.qv9\n", Refusal::kBadLine, 1,
       nullptr, ""},
      {"a digest with a letter that is no hex digit",
       kDigestB + "\n" + "g" + kDigestA.substr(1) + "  firmware.qv9\n", Refusal::kBadLine, 1,
       nullptr, ""},
      {"one space only", kDigestB + "  a.qv9\n" + kDigestA + " firmware.qv9\n", Refusal::kBadLine,
       2, nullptr, ""},
      {"a tab instead of the spaces", kDigestA + "\tfirmware.qv9\n", Refusal::kBadLine, 1, nullptr,
       ""},
      {"no name", kDigestA + "  \n", Refusal::kBadLine, 1, nullptr, ""},
      {"the BSD form", "SHA256 (firmware.qv9) = " + kDigestA + "\n", Refusal::kBadLine, 1, nullptr,
       ""},
      {"an escape sha256sum never writes", "\\" + kDigestA + "  a\\tb\n", Refusal::kBadLine, 1,
       nullptr, ""},
      {"a bad line after good ones refuses the good ones too",
       kDigestA + "  firmware.qv9\n" + kDigestB + "  fdata.qvx\nnot a line\n", Refusal::kBadLine, 3,
       nullptr, ""},
      {"a name twice, case aside", kDigestA + "  firmware.qv9\n\n" + kDigestB + " *FIRMWARE.QV9\n",
       Refusal::kDuplicateName, 3, nullptr, ""},
      {"a NUL: not text", kDigestA + "  firm" + std::string(1, '\0') + "ware.qv9\n",
       Refusal::kNotText, 1, nullptr, ""},
      {"UTF-16",
       "\xFF\xFE"
       "9\0f\0",
       Refusal::kNotText, 1, nullptr, ""},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    ChecksumList list;
    // Parse returns true exactly when nothing is refused, so its result and Refused() are checked
    // against the same expectation.
    EXPECT_EQ(list.Parse(c.text), c.refusal == Refusal::kNone);
    EXPECT_EQ(list.Refused(), c.refusal);
    EXPECT_EQ(list.RefusedLine(), c.line);
    if (c.refusal != Refusal::kNone) {
      // Never half-used: nothing listed before the bad line is found.
      EXPECT_EQ(list.Size(), 0u);
      EXPECT_EQ(list.DigestOf("firmware.qv9"), nullptr);
      // The words given for a refusal must name, as "line N", the same number RefusedLine reports.
      EXPECT_NE(list.RefusalWords().find("line " + std::to_string(c.line)), std::string::npos)
          << list.RefusalWords();
      continue;
    }
    const std::string* digest = list.DigestOf(c.name);
    // An empty expected digest means the name must be absent, as for a name listed only in part or
    // one differing by a trailing space.
    if (c.digest.empty()) {
      EXPECT_EQ(digest, nullptr);
    } else {
      ASSERT_NE(digest, nullptr);
      EXPECT_EQ(*digest, c.digest);
    }
  }
}

TEST(ChecksumListTest, TakesANameInTheCodePageWhenTheListIsNotUtf8) {
  // Which character a non-UTF-8 byte means depends on the ANSI code page, so the case runs only
  // under 1252.
  if (::GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252";
  ChecksumList list;
  // 0xE4 is "a" with diaeresis in 1252 and no UTF-8.
  ASSERT_TRUE(list.Parse(kDigestA + "  \xE4nderung.qv9\n" + kDigestB + "  fdata.qvx\n"));
  // The entry read in the code page is found by its UTF-8 spelling.
  const std::string* digest = list.DigestOf("\xC3\xA4nderung.qv9");
  ASSERT_NE(digest, nullptr);
  EXPECT_EQ(*digest, kDigestA);
}

TEST(ChecksumListTest, ReadsAFileAndRefusesOneThatIsMissingOrTooLarge) {
  TempFolder folder;
  ChecksumList list;
  ASSERT_TRUE(WriteText(folder / "SHA256SUMS", kDigestA + "  firmware.qv9\n"));
  // Load takes a path; the same list object is reused for each load below.
  ASSERT_TRUE(list.Load((folder / "SHA256SUMS").c_str()));
  ASSERT_NE(list.DigestOf("firmware.qv9"), nullptr);

  // A failed Load also drops what the earlier Load took, so the name found above is gone.
  EXPECT_FALSE(list.Load((folder / "missing").c_str()));
  EXPECT_EQ(list.Refused(), Refusal::kUnreadable);
  EXPECT_EQ(list.DigestOf("firmware.qv9"), nullptr);

  // Good lines past the limit: the size alone refuses it, before any line.
  std::string big;
  // Appends well-formed lines until the text is larger than kMaxBytes, ending at most one line
  // past it; with every line well formed, only the size can refuse the file.
  for (int i = 0; big.size() <= ChecksumList::kMaxBytes; ++i) {
    big += kDigestA + "  file" + std::to_string(i) + "\n";
  }
  ASSERT_TRUE(WriteText(folder / "BIG", big));
  EXPECT_FALSE(list.Load((folder / "BIG").c_str()));
  EXPECT_EQ(list.Refused(), Refusal::kTooLarge);
  // A size refusal belongs to no line, so RefusedLine is 0.
  EXPECT_EQ(list.RefusedLine(), 0u);
}

}  // namespace
