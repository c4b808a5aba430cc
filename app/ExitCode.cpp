/*
 * Maps a run's outcome to the process exit code, and each exit code to its meaning, by searching
 * two fixed tables in order. kCodes feeds both the meaning lookup and the usage list; kOutcomes
 * feeds only the outcome lookup, so kAnotherCopy and kCommandLine are reached through codes alone.
 */
#include "app/ExitCode.h"

#include <string>

namespace {
struct CodeRow {
  ExitCode code;
  const char* meaning;
};

const CodeRow kCodes[] = {
    {ExitCode::kAllSent, "every present update file was sent"},
    {ExitCode::kNothingToSend, "no update file to send in the folder"},
    {ExitCode::kNoDevice, "no device attached within the wait"},
    {ExitCode::kLibraryMissing, "the device library cannot be loaded"},
    {ExitCode::kNotIdentified, "the device did not identify itself"},
    {ExitCode::kBadFile, "an update file cannot be read or is not an update file"},
    {ExitCode::kTransferFailed, "the transfer failed"},
    {ExitCode::kDeviceLost, "the device was lost during the update"},
    {ExitCode::kAnotherCopy, "another copy of the tool is running"},
    {ExitCode::kCommandLine, "the command line is not understood"},
};

struct OutcomeRow {
  RunOutcome outcome;
  ExitCode code;
};

const OutcomeRow kOutcomes[] = {
    {RunOutcome::kAllSent, ExitCode::kAllSent},
    {RunOutcome::kNothingToSend, ExitCode::kNothingToSend},
    {RunOutcome::kNoDevice, ExitCode::kNoDevice},
    {RunOutcome::kLibraryMissing, ExitCode::kLibraryMissing},
    {RunOutcome::kNotIdentified, ExitCode::kNotIdentified},
    {RunOutcome::kBadFile, ExitCode::kBadFile},
    {RunOutcome::kTransferFailed, ExitCode::kTransferFailed},
    {RunOutcome::kDeviceLost, ExitCode::kDeviceLost},
    // Closed by hand once the update had begun: not every file went out.
    {RunOutcome::kClosed, ExitCode::kTransferFailed},
};
}  // namespace

ExitCode ExitCodeFor(RunOutcome outcome) {
  for (const OutcomeRow& row : kOutcomes) {
    if (row.outcome == outcome) return row.code;
  }
  // An outcome missing from kOutcomes counts as a failed transfer, code 6, never as success.
  return ExitCode::kTransferFailed;
}

const char* ExitCodeMeaning(ExitCode code) {
  for (const CodeRow& row : kCodes) {
    if (row.code == code) return row.meaning;
  }
  // A code not in kCodes gets an empty meaning, never a null pointer.
  return "";
}

const char* ExitCodeList() {
  // Built on the first call and kept in a static, so the returned pointer stays valid until the
  // program ends; the lines follow the order of kCodes.
  static const std::string list = [] {
    std::string text;
    for (const CodeRow& row : kCodes) {
      text += std::to_string(static_cast<int>(row.code)) + "  " + row.meaning + "\n";
    }
    return text;
  }();
  return list.c_str();
}
