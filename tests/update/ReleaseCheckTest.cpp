// The release against its checksum list: each way a folder can differ from
// its list ends the run with its own row, naming the file; a folder without
// a list passes as it always did.
#include "update/ReleaseCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"
#include "update/Sha256.h"

namespace {

// A file the case writes into the temporary folder before the check runs.
struct FolderFile {
  const char* name;
  std::string bytes;
};

const std::string kFirmware = "#firmware bytes";
const std::string kData = "#data bytes";

std::string DigestOf(const std::string& bytes) {
  std::string hex;
  Sha256().OfBytes(bytes.data(), bytes.size(), hex);
  return hex;
}

// One line in the sha256sum text format: hex digest, two spaces, file name, newline.
std::string ListLine(const std::string& bytes, const char* name) {
  return DigestOf(bytes) + "  " + name + "\n";
}

struct ReleaseCase {
  const char* what;
  std::vector<FolderFile> files;
  // Written as SHA256SUMS in the folder when given.
  std::optional<std::string> list;
  ChecksumRule rule;
  bool passes;
  RunEnd end;
  // What the end names: a file's name, or the list's path relative to the
  // folder (with ":line").
  std::string subject;
  // True when the check read a list, which is also when a passing check hands out digests.
  bool listUsed;
};

// README.txt is listed but never written, yet the matching case passes, so its absence does not
// end the run while a missing fdata.qvx does.
const std::string kGoodList = ListLine(kFirmware, "firmware.qv9") + ListLine(kData, "fdata.qvx") +
                              ListLine("notes", "README.txt");

TEST(ReleaseCheckTest, EndsTheRunForEachWayTheFolderDiffersFromItsList) {
  // tooShort drops the last byte, and tampered differs from kFirmware only in its last character.
  const std::string tooShort = kFirmware.substr(0, kFirmware.size() - 1);
  const std::string tampered = "#firmware bytez";
  // The fourth line repeats fdata.qvx in upper case; the check treats it as the same name and
  // refuses the whole list at that line, so listUsed stays false.
  const std::string listedTwice = kGoodList + ListLine(kData, "FDATA.QVX");
  // A rule of {} requires no list and names none; {true, ""} requires the list inside the folder.
  const ReleaseCase cases[] = {
      {"no list, no rule: nothing checked",
       {{"firmware.qv9", kFirmware}},
       std::nullopt,
       {},
       true,
       RunEnd::kComplete,
       "",
       false},
      {"every file matches; names of other files passed over",
       {{"firmware.qv9", kFirmware}, {"fdata.qvx", kData}},
       kGoodList,
       {},
       true,
       RunEnd::kComplete,
       "",
       true},
      {"an update file the list does not name",
       {{"firmware.qv9", kFirmware}, {"fdata.qvx", kData}, {"KALDER_PCM.qv9", "#pcm"}},
       kGoodList,
       {},
       false,
       RunEnd::kNotInChecksumList,
       "KALDER_PCM.qv9",
       true},
      {"a file the list names is missing",
       {{"firmware.qv9", kFirmware}},
       kGoodList,
       {},
       false,
       RunEnd::kListedFileAbsent,
       "fdata.qvx",
       true},
      {"a file cut short",
       {{"firmware.qv9", tooShort}, {"fdata.qvx", kData}},
       kGoodList,
       {},
       false,
       RunEnd::kChecksumDiffers,
       "firmware.qv9",
       true},
      {"a file with one byte changed",
       {{"firmware.qv9", kFirmware}, {"fdata.qvx", tampered}},
       ListLine(kFirmware, "firmware.qv9") + ListLine(kFirmware, "fdata.qvx"),
       {},
       false,
       RunEnd::kChecksumDiffers,
       "fdata.qvx",
       true},
      {"a list required and not there",
       {{"firmware.qv9", kFirmware}},
       std::nullopt,
       {true, ""},
       false,
       RunEnd::kChecksumListMissing,
       "SHA256SUMS",
       false},
      {"a bad list, never half-used",
       {{"firmware.qv9", kFirmware}, {"fdata.qvx", kData}},
       listedTwice,
       {},
       false,
       RunEnd::kChecksumListRefused,
       "SHA256SUMS:4",
       false},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const FolderFile& file : c.files) ASSERT_TRUE(WriteText(folder / file.name, file.bytes));
    if (c.list) {
      ASSERT_TRUE(WriteText(folder / kChecksumListName, *c.list));
    }
    ReleaseCheck check;
    EXPECT_EQ(check.Check(c.rule, folder.path(), RunPlan::Fix(folder.path())), c.passes);
    EXPECT_EQ(check.ListUsed(), c.listUsed);
    // Words are never empty, not even for a pass with nothing checked.
    EXPECT_FALSE(check.Words().empty());
    if (c.passes) {
      // DigestOf(0) is non-null exactly when a list was used.
      EXPECT_EQ(check.DigestOf(0) != nullptr, c.listUsed);
      continue;
    }
    EXPECT_EQ(check.End(), c.end);
    // A subject with a dot is a file name compared as given; otherwise it is relative to the
    // folder, e.g. "SHA256SUMS:4" becomes the folder path joined with it.
    const bool namesFile = c.subject.find('.') != std::string::npos;
    EXPECT_EQ(check.Subject(), namesFile ? c.subject : folder / c.subject);
  }
}

// A named list path replaces the one in the folder, so the folder's unreadable list is never
// looked at.
TEST(ReleaseCheckTest, ANamedListIsRequiredAndGivesTheStagesTheirDigests) {
  TempFolder folder;
  TempFolder elsewhere;
  ASSERT_TRUE(WriteText(folder / "firmware.qv9", kFirmware));
  // A list in the folder is not the one named.
  ASSERT_TRUE(WriteText(folder / kChecksumListName, "not a list\n"));
  const ChecksumRule named{false, elsewhere / "release.sha256"};
  ReleaseCheck check;
  EXPECT_FALSE(check.Check(named, folder.path(), RunPlan::Fix(folder.path())));
  EXPECT_EQ(check.End(), RunEnd::kChecksumListMissing);
  // The missing named list is reported by its full path.
  EXPECT_EQ(check.Subject(), named.listPath);

  // The upper-case name FIRMWARE.QV9 still matches firmware.qv9.
  ASSERT_TRUE(WriteText(named.listPath, ListLine(kFirmware, "FIRMWARE.QV9")));
  ASSERT_TRUE(check.Check(named, folder.path(), RunPlan::Fix(folder.path())));
  // Stage 0 gets the listed digest; stage 1 has no file, so it gets none.
  ASSERT_NE(check.DigestOf(0), nullptr);
  EXPECT_EQ(*check.DigestOf(0), DigestOf(kFirmware));
  EXPECT_EQ(check.DigestOf(1), nullptr);
  EXPECT_NE(check.Words().find(named.listPath), std::string::npos) << check.Words();
}

}  // namespace
