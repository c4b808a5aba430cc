/*
 * RunLog appends one line per run event to a file, such as the device reply, each stage, message
 * boxes and the run's end. Past kRotateBytes it keeps one old copy under kOldSuffix. It makes its
 * parent folder only when it first writes, and it does nothing at all where it cannot write. Each
 * test reads the file back and searches it for expected text.
 */
#include "update/RunLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"

namespace {
TEST(RunLog, KeepsEachRunsReplyStagesAndBoxesInOrder) {
  TempFolder folder;
  RunLog log(folder / "update.log");
  // The reply is logged as upper-case hex pairs with spaces, so 0x00 and 0xFF show as "00" and
  // "FF".
  const unsigned char reply[] = {'T', 'Q', 'U', 0x00, 0xFF};
  log.RunStarted("1.2.3");
  log.DeviceReplied(reply, sizeof reply, 12);
  // Seconds use two decimals, so 0 is logged as "0.00".
  log.StageEnded("firmware.qv9", 5120, "sent", 4116, 0.25);
  log.StageEnded("KALDER_IMG.qv9", 1028, "skipped: send flag 0", 0, 0);
  log.MessageShown("USB Download Fail !!! Try Again !");
  log.RunEnded("a stage failed");
  log.RunStarted("1.2.3");

  const std::string text = ReadText(folder / "update.log");
  const char* expected[] = {
      "run started, Quelvo 1.2.3",
      "device reply: 54 51 55 00 FF, 12 ms after the request",
      "stage firmware.qv9, 5120 bytes: sent; 4116 bytes sent in 0.25 s",
      "stage KALDER_IMG.qv9, 1028 bytes: skipped: send flag 0; 0 bytes sent in 0.00 s",
      "message box: \"USB Download Fail !!! Try Again !\"",
      "run ended: a stage failed",
      "run started, Quelvo 1.2.3",
  };
  // Each line is searched from just past the previous match, which checks order as well as
  // presence.
  size_t at = 0;
  for (const char* line : expected) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << text;
    at = found + 1;
  }
  // The second "run started" is also the last one, so the file holds exactly two.
  EXPECT_EQ(text.find("run started", text.find("run started") + 1), text.rfind("run started"));
}

// Past the limit the log becomes the one old copy, replacing an older one,
// and a new file starts: the folder never holds more than two.
TEST(RunLog, StartsANewFilePastTheLimitKeepingOneOldCopy) {
  TempFolder folder;
  const std::string path = folder / "update.log";
  const std::string oldPath = path + RunLog::kOldSuffix;
  {
    std::ofstream older(oldPath, std::ios::binary);
    older << "the oldest run";
    std::ofstream full(path, std::ios::binary);
    // A log exactly at the limit is enough to rotate on the next write.
    full << std::string(RunLog::kRotateBytes, 'x');
  }
  RunLog log(path);
  log.RunStarted("1.0.0");

  // The full log has replaced "the oldest run" as the one old copy.
  EXPECT_EQ(ReadText(oldPath).size(), static_cast<size_t>(RunLog::kRotateBytes));
  const std::string fresh = ReadText(path);
  EXPECT_NE(fresh.find("run started"), std::string::npos);
  EXPECT_LT(fresh.size(), 200u);
}

TEST(RunLog, MakesItsOwnFolderOnlyWhenItWritesALine) {
  TempFolder folder;
  RunLog log(folder / "Quelvo\\update.log");
  EXPECT_FALSE(FileExists(folder / "Quelvo"));
  log.RunStarted("1.0.0");
  EXPECT_NE(ReadText(folder / "Quelvo\\update.log").find("run started"), std::string::npos);
}

TEST(RunLog, AnUnwritablePlaceChangesNothing) {
  TempFolder folder;
  // A folder where the file should be, and a folder that does not exist.
  ASSERT_TRUE(::CreateDirectoryA((folder / "update.log").c_str(), nullptr));
  // The empty path is one more place where nothing can be written.
  for (const std::string& path :
       {folder / "update.log", folder / "missing\\deeper\\update.log", std::string()}) {
    RunLog log(path);
    log.RunStarted("1.0.0");
    log.MessageShown("text");
  }
  // Nothing is created: no folder, and no old copy from a rotation attempt.
  EXPECT_FALSE(FileExists(folder / "missing"));
  EXPECT_FALSE(FileExists(folder / "update.log.old"));
}
}  // namespace
