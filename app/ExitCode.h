#pragma once
// The exit codes of an update without a person (/auto), which scripts read;
// each is kept here once, with its meaning for the log and the usage. A start
// without /auto ends with 0 however it ends.
#include "update/RunObserver.h"

enum class ExitCode : int {
  kAllSent = 0,
  kNothingToSend = 1,
  kNoDevice = 2,
  kLibraryMissing = 3,
  kNotIdentified = 4,
  kBadFile = 5,
  kTransferFailed = 6,
  kDeviceLost = 7,
  kAnotherCopy = 8,
  kCommandLine = 9,
};

// What a run's outcome ends the program with.
ExitCode ExitCodeFor(RunOutcome outcome);
// "every present update file was sent"...
const char* ExitCodeMeaning(ExitCode code);
// One line per code, "0  every present update file was sent", for the usage.
const char* ExitCodeList();
