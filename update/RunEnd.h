#pragma once
// How a stage, a run or the program ends: one row per way. A row holds the
// words of the run log, what the user is shown (a text of section "message"
// of lang.ini, on the stage line, the result line or in a box, and the box's
// icon) and, for an end of the run or of the program, the exit code an update
// without a person (/auto) ends with. The run names the row; the log, the
// boxes, the exit codes and the usage text are read from here.
#include <windows.h>

#include <cstddef>

#include "text/LangKeys.h"

// What /auto ends with; scripts read the numbers, which never change. A
// start without /auto ends with 0 however it ends.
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
  kTimeLimit = 10,
  kReportUnwritable = 11,
  kChecksumMismatch = 12,
  kOnBattery = 13,
  kChecksumList = 14,
};

struct ExitCodeRow {
  ExitCode code;
  const char* meaning;  // for the log line and the usage text
};

inline constexpr ExitCodeRow kExitCodes[] = {
    {ExitCode::kAllSent, "every planned update file reached the device"},
    {ExitCode::kNothingToSend, "no update file to send in the folder"},
    {ExitCode::kNoDevice, "no device attached within the wait"},
    {ExitCode::kLibraryMissing, "the device library cannot be loaded"},
    {ExitCode::kNotIdentified, "the device did not identify itself"},
    {ExitCode::kBadFile, "an update file cannot be read or is not an update file"},
    {ExitCode::kTransferFailed, "the transfer failed"},
    {ExitCode::kDeviceLost, "the device was lost during the update"},
    {ExitCode::kAnotherCopy, "another copy of the tool is running"},
    {ExitCode::kCommandLine, "the command line is not understood"},
    {ExitCode::kTimeLimit, "the run's time limit passed"},
    {ExitCode::kReportUnwritable, "the report could not be written"},
    {ExitCode::kChecksumMismatch, "an update file does not match the checksum list"},
    {ExitCode::kOnBattery, "the PC runs on battery"},
    {ExitCode::kChecksumList, "the checksum list is missing or cannot be used"},
};

// Every way an end can come, in the order of kEndTable.
enum class RunEnd {
  // A stage after which the run goes on.
  kStageSent,
  kStageSkippedAbsent,
  kStageSkippedSendFlag,
  // Ends of a run; a stage that ends the run ends with the same row.
  kComplete,
  kNoUpdateFile,
  kNothingMarkedToSend,
  kNoDevice,
  kLibraryMissing,
  kNotIdentified,
  kNoReply,
  kFileUnreadable,
  kNotUpdateFile,
  kPlannedFileGone,
  kFileNotLoaded,
  kPipeNotOpened,
  kNoWorkerThread,
  kTransferFailed,
  kSenderUnfinished,
  kDeviceGone,
  kDeviceLost,
  kClosed,
  kTimeLimit,
  kConsoleClosed,
  // Gates before the first byte, and the check again before an image goes.
  kOnBattery,
  kChecksumListMissing,
  kChecksumListRefused,
  kNotInChecksumList,
  kListedFileAbsent,
  kChecksumDiffers,
  kChangedSinceCheck,
  // The program ends without a run's verdict.
  kNoDeviceWithinWait,
  kClosedWhileWaiting,
  kAnotherCopy,
  kCommandLine,
  kLogRefused,
  kReportRefused,
  // After a run: a bench goes on only with its record.
  kReportUnwritable,
  // Not an end: the number of ends. A row added above must come before it.
  kCount,
};

enum class EndScope {
  kStage,    // the run goes on with the next stage; no exit code of its own
  kRun,      // the run ends here
  kProgram,  // the program ends before or without a run
};

// Where the row's text shows.
enum class EndShown {
  kNothing,
  kStageLine,
  kResultLine,
  kBox,       // a box with the exclamation icon (MB_OK)
  kStopBox,   // a box with the stop icon (MB_ICONSTOP)
  kUsageBox,  // the usage text, in a box without /auto
};

struct EndRow {
  RunEnd end;
  EndScope scope;
  const char* logWords;
  const char* textKey;  // section "message"; nullptr: no text
  EndShown shown;
  ExitCode exitCode;  // ignored for a stage row
};

inline constexpr EndRow kEndTable[] = {
    {RunEnd::kStageSent, EndScope::kStage, "sent", lang::kImageSent, EndShown::kResultLine,
     ExitCode::kAllSent},
    {RunEnd::kStageSkippedAbsent, EndScope::kStage, "skipped: no such file", nullptr,
     EndShown::kNothing, ExitCode::kAllSent},
    // The stage's own status text stays on the stage line.
    {RunEnd::kStageSkippedSendFlag, EndScope::kStage, "skipped: send flag 0", nullptr,
     EndShown::kNothing, ExitCode::kAllSent},

    {RunEnd::kComplete, EndScope::kRun, "complete: every planned file reached the device",
     lang::kUpdateComplete, EndShown::kStageLine, ExitCode::kAllSent},
    {RunEnd::kNoUpdateFile, EndScope::kRun, "nothing to send: no update file in the folder",
     lang::kNoUpdateFile, EndShown::kStageLine, ExitCode::kNothingToSend},
    {RunEnd::kNothingMarkedToSend, EndScope::kRun,
     "nothing to send: every update file is marked not to be sent", lang::kNothingMarkedToSend,
     EndShown::kStageLine, ExitCode::kNothingToSend},
    {RunEnd::kNoDevice, EndScope::kRun, "no device attached", lang::kDeviceNotReady, EndShown::kBox,
     ExitCode::kNoDevice},
    {RunEnd::kLibraryMissing, EndScope::kRun, "the device library could not be loaded",
     lang::kLibraryMissing, EndShown::kBox, ExitCode::kLibraryMissing},
    // Fatal: the program ends once the box is closed.
    {RunEnd::kNotIdentified, EndScope::kRun, "the device did not identify itself; the program ends",
     lang::kBoxNotOurDevice, EndShown::kStopBox, ExitCode::kNotIdentified},
    // The listener is stuck inside the device library: it is left behind.
    {RunEnd::kNoReply, EndScope::kRun, "the device's reply could not be read",
     lang::kDeviceNotReady, EndShown::kBox, ExitCode::kNotIdentified},
    {RunEnd::kFileUnreadable, EndScope::kRun, "failed: too short or cannot be read",
     lang::kUnreadableFile, EndShown::kBox, ExitCode::kBadFile},
    {RunEnd::kNotUpdateFile, EndScope::kRun, "failed: not an update file", lang::kNotUpdateFile,
     EndShown::kBox, ExitCode::kBadFile},
    {RunEnd::kPlannedFileGone, EndScope::kRun,
     "failed: the file was there when the run began and is gone now", lang::kUnreadableFile,
     EndShown::kBox, ExitCode::kBadFile},
    {RunEnd::kFileNotLoaded, EndScope::kRun, "failed: cannot be loaded as it was checked",
     lang::kUnreadableFile, EndShown::kBox, ExitCode::kBadFile},
    {RunEnd::kPipeNotOpened, EndScope::kRun,
     "failed: the device or its library could not be reached", lang::kDeviceNotReady,
     EndShown::kBox, ExitCode::kTransferFailed},
    {RunEnd::kNoWorkerThread, EndScope::kRun, "failed: no thread could be started",
     lang::kBoxDownloadFailed, EndShown::kStopBox, ExitCode::kTransferFailed},
    {RunEnd::kTransferFailed, EndScope::kRun, "failed: the device did not take the image",
     lang::kBoxDownloadFailed, EndShown::kStopBox, ExitCode::kTransferFailed},
    {RunEnd::kSenderUnfinished, EndScope::kRun,
     "failed: the sender ended before its image was sent", lang::kBoxDownloadFailed,
     EndShown::kStopBox, ExitCode::kTransferFailed},
    {RunEnd::kDeviceGone, EndScope::kRun, "failed: the device was gone when its stage came",
     lang::kDeviceNotReady, EndShown::kBox, ExitCode::kDeviceLost},
    // Told by the presence watch, which ends the program once its box is closed.
    {RunEnd::kDeviceLost, EndScope::kRun, "the device was lost during the update; the program ends",
     lang::kBoxDownloadFailed, EndShown::kStopBox, ExitCode::kDeviceLost},
    {RunEnd::kClosed, EndScope::kRun,
     "stopped: the dialog was closed before every file reached the device", nullptr,
     EndShown::kNothing, ExitCode::kTransferFailed},
    // Ends as a close does; the write in flight is cancelled.
    {RunEnd::kTimeLimit, EndScope::kRun, "stopped: the run's time limit passed", nullptr,
     EndShown::kNothing, ExitCode::kTimeLimit},
    // The system ends the process seconds after its console is closed: the
    // write in flight is cancelled, so that the end is recorded before.
    {RunEnd::kConsoleClosed, EndScope::kRun,
     "stopped: the console the program was started from was closed; the write in flight was "
     "cancelled",
     nullptr, EndShown::kNothing, ExitCode::kTransferFailed},
    // A person said No, or /auto without /allow-battery: nothing was sent.
    {RunEnd::kOnBattery, EndScope::kRun, "not started: the PC runs on battery",
     lang::kBatteryNotStarted, EndShown::kResultLine, ExitCode::kOnBattery},
    // Each box names the list or the file after its text.
    {RunEnd::kChecksumListMissing, EndScope::kRun,
     "refused: a checksum list is required and there is none", lang::kChecksumListRequired,
     EndShown::kBox, ExitCode::kChecksumList},
    {RunEnd::kChecksumListRefused, EndScope::kRun, "refused: the checksum list cannot be used",
     lang::kChecksumListUnusable, EndShown::kBox, ExitCode::kChecksumList},
    {RunEnd::kNotInChecksumList, EndScope::kRun,
     "refused: an update file is not in the checksum list", lang::kChecksumNotListed,
     EndShown::kBox, ExitCode::kChecksumMismatch},
    {RunEnd::kListedFileAbsent, EndScope::kRun,
     "refused: the checksum list names an update file that is not in the folder",
     lang::kChecksumListedAbsent, EndShown::kBox, ExitCode::kChecksumMismatch},
    {RunEnd::kChecksumDiffers, EndScope::kRun,
     "refused: an update file's SHA-256 differs from the checksum list", lang::kChecksumDiffers,
     EndShown::kBox, ExitCode::kChecksumMismatch},
    // Its start command never went out; the images before it did.
    {RunEnd::kChangedSinceCheck, EndScope::kRun,
     "failed: the update file changed after its checksum was checked", lang::kChecksumChanged,
     EndShown::kBox, ExitCode::kChecksumMismatch},

    {RunEnd::kNoDeviceWithinWait, EndScope::kProgram, "no device attached within the wait", nullptr,
     EndShown::kNothing, ExitCode::kNoDevice},
    {RunEnd::kClosedWhileWaiting, EndScope::kProgram, "closed while waiting for the device",
     nullptr, EndShown::kNothing, ExitCode::kNoDevice},
    {RunEnd::kAnotherCopy, EndScope::kProgram, "another copy of the tool is running", nullptr,
     EndShown::kNothing, ExitCode::kAnotherCopy},
    {RunEnd::kCommandLine, EndScope::kProgram, "the command line is not understood", nullptr,
     EndShown::kUsageBox, ExitCode::kCommandLine},
    // A link, a folder, a device or a second name: refused before any line.
    {RunEnd::kLogRefused, EndScope::kProgram, "the /log file is refused", nullptr,
     EndShown::kUsageBox, ExitCode::kCommandLine},
    // Checked as the /log file is.
    {RunEnd::kReportRefused, EndScope::kProgram, "the /report file is refused", nullptr,
     EndShown::kUsageBox, ExitCode::kCommandLine},
    // The run's line could not be written whole; a bench ends after that device.
    {RunEnd::kReportUnwritable, EndScope::kProgram,
     "the /report file could not be written; no more devices are run", nullptr, EndShown::kNothing,
     ExitCode::kReportUnwritable},
};
inline constexpr size_t kEndRowCount = sizeof kEndTable / sizeof kEndTable[0];

// The row of `end`: the table is in the enum's order.
constexpr const EndRow& EndRowOf(RunEnd end) { return kEndTable[static_cast<size_t>(end)]; }

namespace end_table_detail {
constexpr bool InEnumOrder() {
  for (size_t row = 0; row < kEndRowCount; ++row) {
    if (static_cast<size_t>(kEndTable[row].end) != row) return false;
  }
  return true;
}
}  // namespace end_table_detail
static_assert(end_table_detail::InEnumOrder(), "kEndTable must list the ends in RunEnd's order");
static_assert(static_cast<size_t>(RunEnd::kCount) == kEndRowCount, "every RunEnd needs its row");

// The code's meaning, "" for a code that is not in kExitCodes.
const char* ExitCodeMeaning(ExitCode code);
// The box type of a row shown in a box: MB_OK or MB_ICONSTOP.
UINT BoxTypeOf(EndShown shown);
// One line per exit code, "0  every planned update file reached the device",
// for the usage text.
const char* ExitCodeList();
