#pragma once
// A release's list of SHA-256 checksums, in the form sha256sum writes: a line
// per file, 64 hex digits, a space, a space or '*' (binary), and the file's
// name. A list is taken whole or not at all: one bad line, a name given twice
// (names compare as Windows compares file names, case aside), a list too big
// to be one or bytes that are neither UTF-8 nor the PC's code page refuse it,
// with the line that did.
#include <map>
#include <string>

class ChecksumList {
 public:
  enum class Refusal {
    kNone,
    kUnreadable,     // the file cannot be opened or read
    kTooLarge,       // more than kMaxBytes
    kNotText,        // neither UTF-8 nor the code page (a NUL, UTF-16, a bad sequence)
    kBadLine,        // no digest, a digest that is not 64 hex digits, no name
    kDuplicateName,  // a name listed before, case aside
  };

  // A release lists a few dozen files; a list this big is not one.
  static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

  // Takes the list from its bytes; false, and no entry kept, when refused.
  bool Parse(const std::string& bytes);
  // Reads and takes the list at `path` (UTF-8).
  bool Load(const char* path);

  Refusal Refused() const { return m_refusal; }
  // The line (from 1) that refused the list; 0 when no line did.
  unsigned RefusedLine() const { return m_refusedLine; }
  // Words for the log: why the list was refused, with its line.
  std::string RefusalWords() const;

  // The digest listed for `name` (UTF-8) in lower-case hex; null when the
  // name is not listed.
  const std::string* DigestOf(const char* name) const;
  size_t Size() const { return m_entries.size(); }

 private:
  bool Refuse(Refusal refusal, unsigned line);
  bool TakeLine(const std::string& line, unsigned number, bool utf8);

  struct Entry {
    std::string name;  // UTF-8, as listed
    std::string digest;
  };
  // Keyed by the name in upper case as the system folds it.
  std::map<std::wstring, Entry> m_entries;
  Refusal m_refusal = Refusal::kNone;
  unsigned m_refusedLine = 0;
};

// `name` folded to upper case as Windows does when it compares file names;
// false when it is not valid UTF-8.
bool FoldedFileName(const char* name, std::wstring& folded);
