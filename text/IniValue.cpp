/*
 * Scans an INI text line by line for one value, without building a table. Each line is split off
 * at CR or LF, trimmed of blanks, and read either as a section header or as a key line. A flag
 * records whether the lines belong to the wanted section. The scan stops at the first matching
 * key, or at the next header once that section has been entered.
 */
#include "text/IniValue.h"

namespace {
constexpr wchar_t kSectionOpen = L'[';
constexpr wchar_t kSectionClose = L']';
constexpr wchar_t kEquals = L'=';
constexpr wchar_t kDoubleQuote = L'"';
constexpr wchar_t kSingleQuote = L'\'';
constexpr wchar_t kAsciiUpperFirst = L'A';
constexpr wchar_t kAsciiUpperLast = L'Z';
constexpr wchar_t kAsciiCaseOffset = L'a' - L'A';

struct Range {
  size_t begin;
  size_t end;
  size_t size() const { return end - begin; }
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f'; }

bool IsLineEnd(wchar_t c) { return c == L'\r' || c == L'\n'; }

Range Trimmed(const std::wstring& text, Range range) {
  while (range.begin < range.end && IsBlank(text[range.begin])) ++range.begin;
  while (range.end > range.begin && IsBlank(text[range.end - 1])) --range.end;
  return range;
}

wchar_t FoldAscii(wchar_t c) {
  return (c >= kAsciiUpperFirst && c <= kAsciiUpperLast)
             ? static_cast<wchar_t>(c + kAsciiCaseOffset)
             : c;
}

// The name in `range` of `text` is `ascii`, case aside.
bool NameIs(const std::wstring& text, Range range, const char* ascii) {
  size_t i = range.begin;
  // Walks `ascii` and the range together; the name matches only when both end at the same point,
  // so "ab" against "abc" fails at the final check.
  for (; *ascii; ++ascii, ++i) {
    if (i == range.end) return false;
    if (FoldAscii(text[i]) != FoldAscii(static_cast<wchar_t>(static_cast<unsigned char>(*ascii))))
      return false;
  }
  return i == range.end;
}

Range Unquoted(const std::wstring& text, Range range) {
  if (range.size() < 2) return range;
  const wchar_t first = text[range.begin];
  if ((first == kDoubleQuote || first == kSingleQuote) && text[range.end - 1] == first)
    return {range.begin + 1, range.end - 1};
  return range;
}
}  // namespace

bool FindIniValue(const std::wstring& contents, const char* section, const char* key,
                  std::wstring& value) {
  bool inSection = false;
  size_t lineBegin = 0;
  while (lineBegin < contents.size()) {
    size_t lineEnd = lineBegin;
    while (lineEnd < contents.size() && !IsLineEnd(contents[lineEnd])) ++lineEnd;
    const Range line = Trimmed(contents, {lineBegin, lineEnd});
    lineBegin = lineEnd + 1;
    if (line.size() == 0) continue;

    if (contents[line.begin] == kSectionOpen) {
      // The search may run back past the line's start into earlier lines; requiring close >
      // line.begin keeps only a ']' inside this line, and the last one there, so "[title]x" names
      // title.
      const size_t close = contents.rfind(kSectionClose, line.end - 1);
      if (close != std::wstring::npos && close > line.begin) {
        // Only the first section of the name counts.
        if (inSection) return false;
        inSection = NameIs(contents, {line.begin + 1, close}, section);
        continue;
      }
    }
    if (!inSection) continue;
    // A line without "=" names no key.
    const size_t equals = contents.find(kEquals, line.begin);
    // The search may run past the line into later lines; an '=' at or beyond line.end belongs to
    // another line, so this line has no key.
    if (equals == std::wstring::npos || equals >= line.end) continue;
    if (!NameIs(contents, Trimmed(contents, {line.begin, equals}), key)) continue;
    const Range text = Unquoted(contents, Trimmed(contents, {equals + 1, line.end}));
    // Quotes come off only as a matching pair around the whole trimmed value: "a" in double quotes
    // gives a, while a double quote closed by a single one stays as written.
    value.assign(contents, text.begin, text.size());
    return true;
  }
  return false;
}
