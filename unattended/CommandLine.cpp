#include "unattended/CommandLine.h"

#include <cctype>
#include <vector>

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

// A new option is one row here: its name, form and help, the kind of its
// value and what it sets. The usage and the documents' checks read the rows.
struct OptionRow {
  CommandLineOption option;
  ValueKind value;
  Apply apply;
};

const OptionRow kOptions[] = {
    {{kUnattendedName, "/auto",
      "update the device once, without a click and without any message box, then close and end "
      "with an exit code."},
     ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.unattended = true; }},
    {{"folder", "/folder:DIR", "take the update files from DIR instead of the current folder."},
     ValueKind::kText,
     [](CommandLine& line, const std::string& value, unsigned) { line.folder = value; }},
    {{"wait", "/wait:SECONDS",
      "with /auto, how long to wait for the device to be attached (default 60; 0: do not wait)."},
     ValueKind::kSeconds,
     [](CommandLine& line, const std::string&, unsigned seconds) { line.waitSeconds = seconds; }},
    {{"timeout", "/timeout:SECONDS",
      "with /auto, how long the update may take once it has begun (default 600; 0: no limit)."},
     ValueKind::kSeconds,
     [](CommandLine& line, const std::string&, unsigned seconds) {
       line.timeoutSeconds = seconds;
     }},
    {{"log", "/log:FILE", "also append the run's log lines to FILE."},
     ValueKind::kText,
     [](CommandLine& line, const std::string& value, unsigned) { line.logFile = value; }},
    {{"repeat", "/repeat",
      "with /auto, update device after device: after each run wait for the device to go and the "
      "next one to come, until the window is closed."},
     ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.repeat = true; }},
    {{"count", "/count:N", "with /repeat, end after N devices."},
     ValueKind::kCount,
     [](CommandLine& line, const std::string&, unsigned count) { line.deviceCount = count; }},
    {{"report", "/report:FILE",
      "append one JSON line per run to FILE: the files, their SHA-256, what the device took, the "
      "outcome and exit code."},
     ValueKind::kText,
     [](CommandLine& line, const std::string& value, unsigned) { line.reportFile = value; }},
    {{"checksums", "/checksums:LIST",
      "check the update files against a checksum list before any is sent: LIST is the list's "
      "file, or \"required\" for SHA256SUMS in the update folder, which must then be there."},
     ValueKind::kText,
     [](CommandLine& line, const std::string& value, unsigned) {
       if (Lower(value) == kChecksumsRequired) {
         line.checksumsRequired = true;
       } else {
         line.checksumList = value;
       }
     }},
    {{"allow-battery", "/allow-battery",
      "update on battery power without asking; /auto does not end for it."},
     ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.allowBattery = true; }},
    {{"?", "/?", nullptr},
     ValueKind::kNone,
     [](CommandLine& line, const std::string&, unsigned) { line.help = true; }},
    {{"help", "/help", "this text."},
     ValueKind::kNone,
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

enum class WordUse { kApplied, kUnknown, kWrongForm };

// kUnknown: `word` names no option of the table; kWrongForm: it is not in
// its option's form.
WordUse ApplyWord(const std::string& word, bool (&seen)[kOptionCount], CommandLine& line) {
  if (word.size() < 2 || !IsOptionMark(word[0])) return WordUse::kUnknown;
  const size_t separator = word.find(kValueSeparator);
  const bool hasValue = separator != std::string::npos;
  const std::string name = Lower(word.substr(1, hasValue ? separator - 1 : std::string::npos));
  const std::string value = hasValue ? word.substr(separator + 1) : std::string();
  // Even in a wrong form: a script that asked for no box never waits on one.
  if (NamesUnattended(word)) line.unattended = true;
  for (size_t row = 0; row < kOptionCount; ++row) {
    const OptionRow& option = kOptions[row];
    if (name != option.option.name) continue;
    if (seen[row]) return WordUse::kWrongForm;
    seen[row] = true;
    unsigned number = 0;
    switch (option.value) {
      case ValueKind::kNone:
        if (hasValue) return WordUse::kWrongForm;
        break;
      case ValueKind::kText:
        if (value.empty()) return WordUse::kWrongForm;
        break;
      case ValueKind::kSeconds:
        if (!ParseNumber(value, 0, kMaxWaitSeconds, number)) return WordUse::kWrongForm;
        break;
      case ValueKind::kCount:
        if (!ParseNumber(value, 1, kMaxDeviceCount, number)) return WordUse::kWrongForm;
        break;
    }
    option.apply(line, value, number);
    return WordUse::kApplied;
  }
  return WordUse::kUnknown;
}

constexpr char kUsageFirstLine[] = "Usage: Quelvo.exe [option...]\n\n";
constexpr char kUsageLastLines[] =
    "\nOptions may begin with / or -, in any case; put a path with spaces in double quotes.";
constexpr char kHelpSeparator[] = " - ";
constexpr char kOtherName[] = " or ";

// One line per option, from the table.
std::string OptionsUsage() {
  std::string usage = kUsageFirstLine;
  std::string forms;
  for (const OptionRow& row : kOptions) {
    if (!forms.empty()) forms += kOtherName;
    forms += row.option.form;
    if (!row.option.help) continue;
    usage += forms + kHelpSeparator + row.option.help + "\n";
    forms.clear();
  }
  return usage + kUsageLastLines;
}
}  // namespace

const char* CommandLineUsage() {
  static const std::string usage = OptionsUsage() + "\n\nExit codes with /auto:\n" + ExitCodeList();
  return usage.c_str();
}

size_t CommandLineOptionCount() { return kOptionCount; }

const CommandLineOption& CommandLineOptionAt(size_t index) { return kOptions[index].option; }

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
  // Only switches unknown to the program failed: what a launcher adds.
  bool onlyUnknown = true;
  std::vector<std::string> unknown;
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
      onlyUnknown = false;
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
    const WordUse use = ApplyWord(word, seen, line);
    if (use == WordUse::kApplied) continue;
    if (use == WordUse::kUnknown) {
      unknown.push_back(word);
    } else {
      onlyUnknown = false;
    }
    if (line.understood) {
      line.understood = false;
      line.notUnderstood = word;
    }
  }
  // Without /auto the program reads the line as if they were not there;
  // a script's /auto must not guess.
  if (!line.understood && onlyUnknown && !line.unattended) {
    line.understood = true;
    line.notUnderstood.clear();
    line.ignored = unknown;
    words -= unknown.size();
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
