#pragma once
// The program's command line. Options begin with '/' or '-', in any case;
// a value follows a colon. Double quotes group what lies between them (a
// path with spaces) and are dropped; a quote left open is not understood.
// A backslash is always an ordinary character, so a quoted folder may end in
// one. Without arguments the program runs as it always has.
#include <windows.h>

#include <string>
#include <vector>

// How long /auto waits for the device when /wait is not given.
constexpr unsigned kDefaultWaitSeconds = 60;
// A longer wait is taken for a typing error.
constexpr unsigned kMaxWaitSeconds = 7 * 24 * 60 * 60;
// More devices than a bench updates in a year of days is a typing error.
constexpr unsigned kMaxDeviceCount = 1000000;
// How long an /auto run may take when /timeout is not given: far beyond a
// slow erase and four images, short enough that a bench script learns of a
// device that never takes its start command. 0 means no limit.
constexpr unsigned kDefaultTimeoutSeconds = 600;

struct CommandLine {
  // False: the usage applies (exit code 9); `notUnderstood` names the
  // first word that was not.
  bool understood = true;
  std::string notUnderstood;
  // Without /auto, switches the program does not know (a shortcut's or a
  // launcher's own) are passed over and listed here for the log; the rest
  // of the line is read as if they were not there.
  std::vector<std::string> ignored;
  // /? or /help.
  bool help = false;
  // /auto: one update without a person, ended by an exit code. Also set by
  // an /auto in a wrong form, so that no usage box waits for a person.
  bool unattended = false;
  // /folder: as given; empty: the current folder.
  std::string folder;
  // /wait: seconds.
  unsigned waitSeconds = kDefaultWaitSeconds;
  // /timeout: seconds the run may take once it has begun; 0: no limit.
  unsigned timeoutSeconds = kDefaultTimeoutSeconds;
  // /log: as given; empty: the usual log only.
  std::string logFile;
  // /repeat (with /auto): device after device until closed; /count ends
  // the loop after that many devices (0: no end but a close).
  bool repeat = false;
  unsigned deviceCount = 0;
  // /report: a JSON Lines file, one line per run; empty: none.
  std::string reportFile;
  // /checksums:required: no update without a checksum list; /checksums:FILE:
  // the list is FILE (as given), which must be there.
  bool checksumsRequired = false;
  std::string checksumList;
  // /allow-battery: an update on battery goes on without asking, and /auto
  // does not end for it.
  bool allowBattery = false;
  // A word without an option mark given alone, as given: a folder or file
  // opened with the program (dropped on it, "Open with"). Without /auto
  // other such words are passed over; with /auto none is understood.
  std::string openedPath;
};

// One option as the usage and the documents list it.
struct CommandLineOption {
  const char* name;  // lower case, without the leading '/' or '-'
  const char* form;  // as written in the usage: "/folder:DIR"
  // Its line in the usage; nullptr: shown on the next option's line, as
  // another name of it ("/? or /help").
  const char* help;
};
// The options of the command line, in the usage's order.
size_t CommandLineOptionCount();
const CommandLineOption& CommandLineOptionAt(size_t index);

// `text` is the command line after the program's name, in UTF-8; null is
// empty. An option given twice, a value where none belongs, a missing value,
// a wait or time limit that is no number of seconds up to kMaxWaitSeconds, a
// count that is no number from 1 to kMaxDeviceCount, /repeat without /auto
// and /count without /repeat are not understood.
CommandLine ParseCommandLine(const char* text);

// The text of the usage box, the exit codes included.
const char* CommandLineUsage();
