#include "text/IniTable.h"

#include <unordered_set>

namespace {
constexpr wchar_t kSectionOpen = L'[';
constexpr wchar_t kSectionClose = L']';
constexpr wchar_t kEquals = L'=';
constexpr wchar_t kDoubleQuote = L'"';
constexpr wchar_t kSingleQuote = L'\'';
constexpr wchar_t kAsciiUpperFirst = L'A';
constexpr wchar_t kAsciiUpperLast = L'Z';
constexpr wchar_t kAsciiCaseOffset = L'a' - L'A';
constexpr wchar_t kNameSeparator = L'\n';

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

// Only ASCII letters are folded: the lookups name ASCII sections and keys.
std::wstring Folded(const std::wstring& text, Range range) {
  std::wstring name;
  name.reserve(range.size());
  for (size_t i = range.begin; i < range.end; ++i) name += FoldAscii(text[i]);
  return name;
}

std::wstring Folded(const char* ascii) {
  std::wstring name;
  for (; *ascii; ++ascii)
    name += FoldAscii(static_cast<wchar_t>(static_cast<unsigned char>(*ascii)));
  return name;
}

Range Unquoted(const std::wstring& text, Range range) {
  if (range.size() < 2) return range;
  const wchar_t first = text[range.begin];
  if ((first == kDoubleQuote || first == kSingleQuote) && text[range.end - 1] == first)
    return {range.begin + 1, range.end - 1};
  return range;
}

// The position of `c` in `range` of `text`, the last one when `last`;
// npos when there is none. Never looks past the range.
size_t FindIn(const std::wstring& text, Range range, wchar_t c, bool last) {
  if (last) {
    for (size_t i = range.end; i > range.begin; --i)
      if (text[i - 1] == c) return i - 1;
  } else {
    for (size_t i = range.begin; i < range.end; ++i)
      if (text[i] == c) return i;
  }
  return std::wstring::npos;
}
}  // namespace

IniTable::IniTable(const std::wstring& contents) {
  std::unordered_set<std::wstring> sectionsSeen;
  // The folded name of the section the lines belong to, followed by the
  // separator; empty before the first header and in a later section of a
  // name already seen, whose lines count for nothing.
  std::wstring section;
  size_t lineBegin = 0;
  while (lineBegin < contents.size()) {
    size_t lineEnd = lineBegin;
    while (lineEnd < contents.size() && !IsLineEnd(contents[lineEnd])) ++lineEnd;
    const Range line = Trimmed(contents, {lineBegin, lineEnd});
    lineBegin = lineEnd + 1;
    if (line.size() == 0) continue;

    if (contents[line.begin] == kSectionOpen) {
      const size_t close = FindIn(contents, line, kSectionClose, true);
      if (close != std::wstring::npos && close > line.begin) {
        std::wstring name = Folded(contents, {line.begin + 1, close});
        section = sectionsSeen.insert(name).second ? name + kNameSeparator : std::wstring();
        continue;
      }
    }
    if (section.empty()) continue;
    const size_t equals = FindIn(contents, line, kEquals, false);
    if (equals == std::wstring::npos) continue;
    const Range text = Unquoted(contents, Trimmed(contents, {equals + 1, line.end}));
    // The first key of a name wins.
    m_values.emplace(section + Folded(contents, Trimmed(contents, {line.begin, equals})),
                     contents.substr(text.begin, text.size()));
  }
}

bool IniTable::Find(const char* section, const char* key, std::wstring& value) const {
  const auto found = m_values.find(Folded(section) + kNameSeparator + Folded(key));
  if (found == m_values.end()) return false;
  value = found->second;
  return true;
}

bool FindIniValue(const std::wstring& contents, const char* section, const char* key,
                  std::wstring& value) {
  return IniTable(contents).Find(section, key, value);
}
