/*
 * Parses a sha256sum-style checksum list into a map keyed by each name folded to upper case, so
 * lookups ignore case. Load reads the whole file and hands the bytes to Parse, which finds the
 * encoding, splits lines on '\n', drops a trailing '\r' and blank lines, and passes each line to
 * TakeLine. Every failure goes through Refuse, which empties the map and records the reason and
 * line, so a list is kept whole or not at all. DigestOf folds the asked name the same way before
 * it looks it up.
 */
#include "update/ChecksumList.h"

#include <windows.h>

#include "base/UniqueResource.h"
#include "files/Utf8Path.h"
#include "text/TextEncoding.h"
#include "update/Sha256.h"

namespace {
constexpr char kLineEnd = '\n';
constexpr char kCarriageReturn = '\r';
// sha256sum marks a name that holds a backslash or a line end by a
// backslash before the line, and writes those characters escaped.
constexpr char kEscapeMark = '\\';
constexpr char kTextMode = ' ';
constexpr char kBinaryMode = '*';
constexpr size_t kUtf8MarkSize = 3;
constexpr size_t kBytesPerMiB = 1024 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digest at the start of `text` in lower case; false when it is not
// kSha256HexDigits hex digits.
bool TakeDigest(const std::string& text, size_t from, std::string& digest) {
  // From is 0 or 1 and Parse passes no empty line, so the subtraction cannot wrap.
  if (text.size() - from < kSha256HexDigits) return false;
  static const char kLower[] = "0123456789abcdef";
  digest.clear();
  // Upper-case digits come out in lower case, so "AB…" is kept as "ab…".
  for (size_t i = from; i < from + kSha256HexDigits; ++i) {
    const int value = HexValue(text[i]);
    if (value < 0) return false;
    digest += kLower[value];
  }
  return true;
}

// The name as sha256sum escaped it: "\\" a backslash, "\n" a line end,
// "\r" a carriage return; false for any other escape.
bool Unescape(const std::string& escaped, std::string& name) {
  name.clear();
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != kEscapeMark) {
      name += escaped[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, so the line is refused.
    if (++i == escaped.size()) return false;
    switch (escaped[i]) {
      case kEscapeMark:
        name += kEscapeMark;
        break;
      case 'n':
        name += kLineEnd;
        break;
      case 'r':
        name += kCarriageReturn;
        break;
      default:
        return false;
    }
  }
  return true;
}

// A line in the PC's code page as UTF-8; false when a byte is no character
// of it.
bool Utf8FromCodePage(const std::string& text, std::string& utf8) {
  std::wstring wide;
  utf8.clear();
  return DecodeCodePageStrictly(text.data(), text.size(), wide) &&
         Utf8FromWide(wide.data(), wide.size(), utf8);
}
}  // namespace

bool FoldedFileName(const char* name, std::wstring& folded) {
  std::wstring wide;
  if (!WideFromUtf8(name, wide)) return false;
  // The copy sizes the output buffer to the input's length before the in-place mapping, and an
  // empty name skips the call.
  folded = wide;
  if (wide.empty()) return true;
  // The invariant locale folds as the file system does, whatever language
  // the user reads.
  const int length = static_cast<int>(wide.size());
  return ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, &folded[0],
                        length) == length;
}

// Always returns false, so callers can write `return Refuse(...)`; clearing the map drops the
// lines that were already taken.
bool ChecksumList::Refuse(Refusal refusal, unsigned line) {
  m_entries.clear();
  m_refusal = refusal;
  m_refusedLine = line;
  return false;
}

bool ChecksumList::Load(const char* path) {
  UniqueHandle file(
      CreateFileUtf8(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  LARGE_INTEGER size = {};
  if (!file || !::GetFileSizeEx(file.get(), &size)) return Refuse(Refusal::kUnreadable, 0);
  // Checked before the buffer is allocated, so a huge file is never read into memory.
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxBytes) {
    return Refuse(Refusal::kTooLarge, 0);
  }
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile and parses to an empty list; a short read counts as unreadable.
  if (!bytes.empty() &&
      (!::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size())) {
    return Refuse(Refusal::kUnreadable, 0);
  }
  return Parse(bytes);
}

bool ChecksumList::Parse(const std::string& bytes) {
  // Resets the state, because Parse can be called again or directly without Load, which is also
  // why the size is checked a second time.
  m_entries.clear();
  m_refusal = Refusal::kNone;
  m_refusedLine = 0;
  if (bytes.size() > kMaxBytes) return Refuse(Refusal::kTooLarge, 0);
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t from = 0;
  bool utf8 = false;
  switch (DetectEncoding(raw, bytes.size())) {
    case TextEncoding::kUtf16LittleEndian:
    case TextEncoding::kUtf16BigEndian:
      return Refuse(Refusal::kNotText, 1);
    case TextEncoding::kUtf8Marked:
      // The three mark bytes are skipped, and the lines are then taken as UTF-8.
      from = kUtf8MarkSize;
      utf8 = true;
      break;
    case TextEncoding::kUtf8:
      utf8 = true;
      break;
    case TextEncoding::kCodePage:
      break;
  }
  unsigned number = 0;
  while (from < bytes.size()) {
    ++number;
    size_t end = bytes.find(kLineEnd, from);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == kCarriageReturn) line.pop_back();
    if (line.empty()) continue;
    if (!TakeLine(line, number, utf8)) return false;
  }
  return true;
}

bool ChecksumList::TakeLine(const std::string& line, unsigned number, bool utf8) {
  // A NUL is no text in any encoding: a binary file, or UTF-16 without a mark.
  if (line.find('\0') != std::string::npos) return Refuse(Refusal::kNotText, number);
  const bool escaped = line[0] == kEscapeMark;
  const size_t digestAt = escaped ? 1 : 0;
  Entry entry;
  if (!TakeDigest(line, digestAt, entry.digest)) return Refuse(Refusal::kBadLine, number);
  // Unescaped: digest 0–63, separator 64, mode 65, name from 66; with a leading backslash each is
  // one further on. Requiring size > nameAt refuses an empty name.
  const size_t separatorAt = digestAt + kSha256HexDigits;
  const size_t nameAt = separatorAt + 2;
  if (line.size() <= nameAt || line[separatorAt] != ' ' ||
      (line[separatorAt + 1] != kTextMode && line[separatorAt + 1] != kBinaryMode)) {
    return Refuse(Refusal::kBadLine, number);
  }
  std::string name = line.substr(nameAt);
  // Only a marked line is unescaped; an unmarked name keeps its backslashes as they stand.
  if (escaped && !Unescape(line.substr(nameAt), name)) return Refuse(Refusal::kBadLine, number);
  if (!utf8 && !Utf8FromCodePage(name, entry.name)) return Refuse(Refusal::kNotText, number);
  if (utf8) entry.name = name;
  std::wstring key;
  if (!FoldedFileName(entry.name.c_str(), key)) return Refuse(Refusal::kNotText, number);
  // A second name that folds to the same key, as "a.bin" after "A.bin", refuses the list at the
  // second name's line.
  if (!m_entries.emplace(key, entry).second) return Refuse(Refusal::kDuplicateName, number);
  return true;
}

const std::string* ChecksumList::DigestOf(const char* name) const {
  std::wstring key;
  // A name that is not valid UTF-8 yields null, just like a name that is not listed.
  if (!FoldedFileName(name, key)) return nullptr;
  const auto found = m_entries.find(key);
  return found == m_entries.end() ? nullptr : &found->second.digest;
}

std::string ChecksumList::RefusalWords() const {
  const char* why = "";
  switch (m_refusal) {
    case Refusal::kNone:
      return std::string();
    case Refusal::kUnreadable:
      return "cannot be read";
    case Refusal::kTooLarge:
      return "larger than " + std::to_string(kMaxBytes / kBytesPerMiB) + " MiB";
    case Refusal::kNotText:
      why = "neither UTF-8 nor the PC's code page";
      break;
    case Refusal::kBadLine:
      why = "not a checksum line (64 hex digits, two spaces or a space and '*', a name)";
      break;
    case Refusal::kDuplicateName:
      why = "a name listed twice";
      break;
  }
  return "line " + std::to_string(m_refusedLine) + ": " + why;
}
