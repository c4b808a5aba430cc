#pragma once
// What one update run did, gathered as the run tells its observer: when it
// started and ended, the update folder, the device's reply, each stage and
// how the run ended. The report line, the event and the console line of a
// run are made from it.
#include <string>
#include <vector>

#include "update/RunEnd.h"
#include "update/UpdateFile.h"

struct StageRecord {
  std::string fileName;
  unsigned long long fileBytes = 0;
  // As the run logs it: "sent", "skipped: ...", "failed: ...".
  std::string outcome;
  // Payload bytes the device took.
  unsigned long long bytesTaken = 0;
  double seconds = 0;
  // The image as it was taken for the device, when it was: its hash is the
  // report's.
  bool imageRead = false;
  ImageTaken image;
};

struct RunRecord {
  std::string version;
  // ISO 8601, local time with its offset from UTC.
  std::string started;
  std::string ended;
  // UTF-8, as the run read its files from it.
  std::string folder;
  std::vector<unsigned char> reply;
  // The PC's power as the run began, and what came of it.
  std::string power;
  // Whether a checksum list was used, and what it said.
  bool checksumListUsed = false;
  std::string checksums;
  std::vector<StageRecord> stages;
  RunEnd end = RunEnd::kClosed;
  int exitCode = 0;
  // The exit code's meaning, from the end table.
  std::string outcomeText;
};

// Now, as "2026-12-13T05:40:01.123+01:00".
std::string IsoLocalTimeNow();
