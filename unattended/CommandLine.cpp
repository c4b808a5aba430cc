#include "unattended/CommandLine.h"

#include <cctype>

#include "update/RunEnd.h"

namespace {
enum class ValueKind { kNone, kText, kSeconds, kCount };

constexpr char kUnattendedName[] = "auto";
// The value of /checksums that asks for a list rather than names one.
constexpr char kChecksumsRequired[] = "required";

std::string Lower(const std::string& text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// `number`: the value of a kSeconds or kCount option.
using Apply = void (*)(CommandLine& line, const std::string& value, unsigned number);

struct OptionRow {
  const char* name;  // lower case, without the leading '/' or '-'
  ValueKind value;
  Apply apply;
};

const OptionRow kOptions[] = {
    {kUnattendedName, ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.unattended = true; }},
    {"folder", ValueKind::kText,
     [](CommandLine& line, const std::string& value, unsigned) { line.folder = value; }},
    {"wait", ValueKind::kSeconds,
     [](CommandLine& line, const std::string&, unsigned seconds) { line.waitSeconds = seconds; }},
    {"timeout", ValueKind::kSeconds,
     [](CommandLine& line, const std::string&, unsigned seconds) {
       line.timeoutSeconds = seconds;
     }},
    {"log", ValueKind::kText,
     [](CommandLine& line, const std::string& value, unsigned) { line.logFile = value; }},
    {"repeat", ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.repeat = true; }},
    {"count", ValueKind::kCount,
     [](CommandLine& line, const std::string&, unsigned count) { line.deviceCount = count; }},
    {"report", ValueKind::kText,
     [](CommandLine& line, const std::string& value, unsigned) { line.reportFile = value; }},
    {"checksums", ValueKind::kText,
     [](CommandLine& line, const std::string& value, unsigned) {
       if (Lower(value) == kChecksumsRequired) {
         line.checksumsRequired = true;
       } else {
         line.checksumList = value;
       }
     }},
    {"allow-battery", ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.allowBattery = true; }},
    {"help", ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.help = true; }},
    {"?", ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.help = true; }},
};
constexpr size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

constexpr char kValueSeparator = ':';
constexpr char kQuote = '"';
constexpr char kUnbalancedQuote[] = "a quote that is not closed: ";
constexpr unsigned kDecimalBase = 10;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsOptionMark(char c) { return c == '/' || c == '-'; }

// The next word from `cursor` on, quotes dropped; false at the end.
// `openQuote` gets the quote that the line's end left open, or null.
bool NextWord(const char*& cursor, std::string& word, const char*& openQuote) {
  while (*cursor && IsBlank(*cursor)) ++cursor;
  if (!*cursor) return false;
  word.clear();
  openQuote = nullptr;
  for (; *cursor && (openQuote || !IsBlank(*cursor)); ++cursor) {
    if (*cursor == kQuote) {
      openQuote = openQuote ? nullptr : cursor;
    } else {
      word += *cursor;
    }
  }
  return true;
}

// `word` asks for an update without a person, in any form.
bool NamesUnattended(const std::string& word) {
  if (word.size() < 2 || !IsOptionMark(word[0])) return false;
  return Lower(word.substr(1, word.find(kValueSeparator) - 1)) == kUnattendedName;
}

// An /auto among the blank-separated words after an unbalanced quote, which
// swallowed them into one word.
bool UnattendedAfter(const char* openQuote) {
  const char* cursor = openQuote + 1;
  std::string word;
  const char* stillOpen = nullptr;
  while (NextWord(cursor, word, stillOpen)) {
    if (NamesUnattended(word)) return true;
  }
  return false;
}

// A decimal number from `least` to `most`.
bool ParseNumber(const std::string& text, unsigned least, unsigned most, unsigned& number) {
  if (text.empty()) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * kDecimalBase + static_cast<unsigned>(c - '0');
    if (value > most) return false;
  }
  if (value < least) return false;
  number = static_cast<unsigned>(value);
  return true;
}

// False when `word` is no option of the table, or not in its form.
bool ApplyWord(const std::string& word, bool (&seen)[kOptionCount], CommandLine& line) {
  if (word.size() < 2 || !IsOptionMark(word[0])) return false;
  const size_t separator = word.find(kValueSeparator);
  const bool hasValue = separator != std::string::npos;
  const std::string name = Lower(word.substr(1, hasValue ? separator - 1 : std::string::npos));
  const std::string value = hasValue ? word.substr(separator + 1) : std::string();
  // Even in a wrong form: a script that asked for no box never waits on one.
  if (NamesUnattended(word)) line.unattended = true;
  for (size_t row = 0; row < kOptionCount; ++row) {
    const OptionRow& option = kOptions[row];
    if (name != option.name) continue;
    if (seen[row]) return false;
    seen[row] = true;
    unsigned number = 0;
    switch (option.value) {
      case ValueKind::kNone:
        if (hasValue) return false;
        break;
      case ValueKind::kText:
        if (value.empty()) return false;
        break;
      case ValueKind::kSeconds:
        if (!ParseNumber(value, 0, kMaxWaitSeconds, number)) return false;
        break;
      case ValueKind::kCount:
        if (!ParseNumber(value, 1, kMaxDeviceCount, number)) return false;
        break;
    }
    option.apply(line, value, number);
    return true;
  }
  return false;
}

const char kOptionsUsage[] =
    "Usage: Quelvo.exe [/auto [/repeat [/count:N]]] [/folder:DIR] [/wait:SECONDS]\n"
    "                  [/timeout:SECONDS] [/log:FILE] [/report:FILE]\n"
    "                  [/checksums:required|FILE] [/allow-battery]\n"
    "\n"
    "/auto - update the device once, without a click and without any message box, "
    "then close and end with an exit code.\n"
    "/folder:DIR - take the update files from DIR instead of the current folder.\n"
    "/wait:SECONDS - with /auto, how long to wait for the device to be attached "
    "(default 60; 0: do not wait).\n"
    "/timeout:SECONDS - with /auto, how long the update may take once it has begun "
    "(default 600; 0: no limit).\n"
    "/log:FILE - also append the run's log lines to FILE.\n"
    "/repeat - with /auto, update device after device: after each run wait for the device "
    "to go and the next one to come, until the window is closed.\n"
    "/count:N - with /repeat, end after N devices.\n"
    "/report:FILE - append one JSON line per run to FILE: the files, their SHA-256, what "
    "the device took, the outcome and exit code.\n"
    "/checksums:required - update only files that a checksum list (SHA256SUMS in the update "
    "folder) names and matches.\n"
    "/checksums:FILE - check the update files against the checksum list FILE.\n"
    "/allow-battery - update on battery power without asking; /auto does not end for it.\n"
    "/? or /help - this text.\n"
    "\n"
    "Options may begin with / or -, in any case; put a path with spaces in "
    "double quotes.";
}  // namespace

const char* CommandLineUsage() {
  static const std::string usage =
      std::string(kOptionsUsage) + "\n\nExit codes with /auto:\n" + ExitCodeList();
  return usage.c_str();
}

CommandLine ParseCommandLine(const char* text) {
  CommandLine line;
  bool seen[kOptionCount] = {};
  const char* cursor = text ? text : "";
  std::string word;
  size_t words = 0;
  // The first word without an option mark, and whether it came before any
  // word that was not understood.
  bool sawPlain = false;
  bool plainCameFirst = false;
  std::string plainWord;
  const char* openQuote = nullptr;
  // Read to the end after a word that is not understood: /auto may follow.
  while (NextWord(cursor, word, openQuote)) {
    ++words;
    if (openQuote) {
      // Everything after the quote became one word: a folder named
      // "D:\Upd /auto" is a typing error, never a folder to take.
      if (UnattendedAfter(openQuote)) line.unattended = true;
      if (line.understood) {
        line.understood = false;
        line.notUnderstood = std::string(kUnbalancedQuote) + word;
      }
      break;
    }
    if (word.empty() || !IsOptionMark(word[0])) {
      if (!sawPlain) {
        sawPlain = true;
        plainCameFirst = line.understood;
        plainWord = word;
      }
      continue;
    }
    if (!ApplyWord(word, seen, line) && line.understood) {
      line.understood = false;
      line.notUnderstood = word;
    }
  }
  if (!line.understood) return line;
  if (sawPlain && line.unattended) {
    // A script's typing error: a word it meant as an option.
    if (plainCameFirst) {
      line.understood = false;
      line.notUnderstood = plainWord;
    }
  } else if (sawPlain && words == 1) {
    line.openedPath = plainWord;
  }
  // The usage is a box, and /auto shows none.
  if (line.help && line.unattended) {
    line.understood = false;
    line.notUnderstood = "/? with /auto";
  } else if (line.repeat && !line.unattended) {
    line.understood = false;
    line.notUnderstood = "/repeat without /auto";
  } else if (line.deviceCount != 0 && !line.repeat) {
    line.understood = false;
    line.notUnderstood = "/count without /repeat";
  }
  return line;
}
