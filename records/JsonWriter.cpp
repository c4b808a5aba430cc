/*
 * Builds JSON text by appending to m_text in the order the calls come. A stack, m_hasMember, holds
 * one flag per open object or array that records whether a member has been written; Separate uses
 * it to put commas between members. A Key sets m_afterKey so that the value after it gets no
 * comma. Strings are escaped, and bytes that are not valid UTF-8 become U+FFFD.
 */
#include "records/JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace {
// U+FFFD in UTF-8: stands for bytes that are no character.
constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr int kMaxDecimals = 9;
// A printed number that does not fit becomes null. For example, 1e300 with 9 decimals needs more
// than 300 characters.
constexpr size_t kNumberBytes = 64;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the whole, shortest UTF-8 sequence that starts at `text`, or
// 0 when none does: a stray continuation byte, a cut sequence, an overlong
// form, a surrogate, or a code point past U+10FFFF.
size_t SequenceLength(const unsigned char* text, size_t size) {
  // A 110xxxxx lead byte starts 2 bytes, 1110xxxx starts 3 and 11110xxx starts 4. Any other byte
  // of 0x80 or above, including a continuation byte, starts nothing.
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned codePoint = 0;
  unsigned smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0Fu;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return 0;
  }
  // This catches a sequence cut off by the end of the text.
  if (size < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(text[i])) return 0;
    codePoint = (codePoint << 6) | (text[i] & 0x3Fu);
  }
  // C0 80 decodes to 0, below 0x80, so it is rejected as overlong. F4 90 80 80 decodes to 0x110000
  // and is rejected as past U+10FFFF.
  if (codePoint < smallest || codePoint > 0x10FFFF) return 0;
  // ED A0 80 decodes to 0xD800, a surrogate, and is rejected.
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

const char* ShortEscape(unsigned char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return nullptr;
  }
}
}  // namespace

// At top level no comma is written. For example, with [1,2], BeginArray pushes false, 1 writes no
// comma and sets the flag, and 2 then writes a comma.
void JsonWriter::Separate() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (m_hasMember.empty()) return;
  if (m_hasMember.back()) m_text += ',';
  m_hasMember.back() = true;
}

void JsonWriter::Open(char bracket) {
  // The container itself counts as a member of its parent, so a comma may come before its bracket.
  Separate();
  m_text += bracket;
  m_hasMember.push_back(false);
}

void JsonWriter::Close(char bracket) {
  // The flag is popped before the bracket, so no comma ever comes before a closing bracket.
  if (!m_hasMember.empty()) m_hasMember.pop_back();
  m_text += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(const char* name) {
  Separate();
  m_text += '"';
  AppendEscaped(name, std::char_traits<char>::length(name));
  m_text += "\":";
  // The next value's Separate clears this flag instead of writing a comma after the colon.
  m_afterKey = true;
  return *this;
}

JsonWriter& JsonWriter::String(const char* text) {
  if (!text) return Null();
  return String(text, std::char_traits<char>::length(text));
}

JsonWriter& JsonWriter::String(const char* text, size_t size) {
  Separate();
  m_text += '"';
  AppendEscaped(text, size);
  m_text += '"';
  return *this;
}

JsonWriter& JsonWriter::Number(unsigned long long value) {
  Separate();
  m_text += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Number(long long value) {
  Separate();
  m_text += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Number(double value, int decimals) {
  // NaN and infinity have no JSON form, so they become null.
  if (!std::isfinite(value)) return Null();
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  char text[kNumberBytes];
  // Printed in the "C" form whatever the locale: the point is always '.'.
  const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof text) return Null();
  // The locale's LC_NUMERIC may print ',' as the point, and %f prints no grouping, so any comma
  // here is the decimal point.
  for (char* c = text; *c; ++c) {
    if (*c == ',') *c = '.';
  }
  // Separate runs only after the checks pass, because Null separates on its own path.
  Separate();
  m_text += text;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  m_text += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  m_text += "null";
  return *this;
}

void JsonWriter::AppendEscaped(const char* text, size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < size) {
    const unsigned char c = bytes[i];
    if (const char* escape = ShortEscape(c)) {
      m_text += escape;
      ++i;
    } else if (c < kFirstPrintable || c == kDelete) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", c);
      m_text += code;
      ++i;
    } else if (const size_t length = SequenceLength(bytes + i, size - i)) {
      m_text.append(text + i, length);
      i += length;
    } else {
      // One replacement per byte that starts no character: the reader sees
      // where and how much was lost.
      m_text += kReplacement;
      // A cut sequence such as E2 82 at the end of the text gives two replacements: one for E2,
      // whose 3 bytes do not fit, then one for the stray 82.
      ++i;
    }
  }
}
