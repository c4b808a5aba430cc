/*
 * Tells how a byte text is encoded, turns it into UTF-16, and writes UTF-16 back out as bounded
 * UTF-8. DetectEncoding checks the UTF-16 marks, then the UTF-8 mark, and only then whether the
 * bytes are valid UTF-8 beyond ASCII; anything else is taken as the PC's code page. DecodeText
 * skips the mark its encoding implies, so it needs the encoding DetectEncoding gave for the same
 * bytes. FitUtf8 writes a zero-terminated UTF-8 text cut at a character boundary.
 */
#include "text/TextEncoding.h"

#include <windows.h>

#include <vector>

namespace {
constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char kUtf16LittleMark[] = {0xFF, 0xFE};
constexpr unsigned char kUtf16BigMark[] = {0xFE, 0xFF};
constexpr size_t kUtf16MarkSize = sizeof kUtf16LittleMark;
constexpr size_t kUtf8MarkSize = sizeof kUtf8Mark;

constexpr unsigned char kAsciiEnd = 0x80;
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationTag = 0x80;
// Lead bytes: C2..DF two bytes, E0..EF three, F0..F4 four. C0, C1 and F5..FF
// start only overlong or out-of-range forms.
constexpr unsigned char kLeadTwoFirst = 0xC2;
constexpr unsigned char kLeadThreeFirst = 0xE0;
constexpr unsigned char kLeadFourFirst = 0xF0;
constexpr unsigned char kLeadLast = 0xF4;
// Second bytes that keep a three- or four-byte form shortest and in range
// (no surrogates, nothing past U+10FFFF).
constexpr unsigned char kOverlongThreeLead = 0xE0;
constexpr unsigned char kSurrogateLead = 0xED;
constexpr unsigned char kOverlongFourLead = 0xF0;
constexpr unsigned char kHighestFourLead = 0xF4;
constexpr unsigned char kSecondLowest = 0x80;
constexpr unsigned char kSecondHighest = 0xBF;
constexpr unsigned char kOverlongSecondLowest = 0xA0;
constexpr unsigned char kSurrogateSecondHighest = 0x9F;
constexpr unsigned char kOverlongFourSecondLowest = 0x90;
constexpr unsigned char kHighestFourSecondHighest = 0x8F;

bool StartsWith(const unsigned char* bytes, size_t size, const unsigned char* mark,
                size_t markSize) {
  if (size < markSize) return false;
  for (size_t i = 0; i < markSize; ++i)
    if (bytes[i] != mark[i]) return false;
  return true;
}

bool IsContinuation(unsigned char byte) { return (byte & kContinuationMask) == kContinuationTag; }

// Valid UTF-8 that holds at least one byte beyond ASCII.
bool IsUtf8BeyondAscii(const unsigned char* bytes, size_t size) {
  // Only a non-ASCII byte sets this, so a pure-ASCII text, even an empty one, is not reported as
  // UTF-8.
  bool beyondAscii = false;
  for (size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    if (lead < kAsciiEnd) {
      ++i;
      continue;
    }
    beyondAscii = true;
    size_t length = 0;
    unsigned char secondLowest = kSecondLowest;
    unsigned char secondHighest = kSecondHighest;
    // The lead fixes the length, and four leads narrow the second byte's range: after E0 it must
    // be A0..BF, after ED 80..9F, after F0 90..BF, after F4 80..8F; other leads keep 80..BF.
    if (lead >= kLeadTwoFirst && lead < kLeadThreeFirst) {
      length = 2;
    } else if (lead >= kLeadThreeFirst && lead < kLeadFourFirst) {
      length = 3;
      if (lead == kOverlongThreeLead) secondLowest = kOverlongSecondLowest;
      if (lead == kSurrogateLead) secondHighest = kSurrogateSecondHighest;
    } else if (lead >= kLeadFourFirst && lead <= kLeadLast) {
      length = 4;
      if (lead == kOverlongFourLead) secondLowest = kOverlongFourSecondLowest;
      if (lead == kHighestFourLead) secondHighest = kHighestFourSecondHighest;
    } else {
      return false;
    }
    // Checked before any following byte is read, so a form cut off by the end of the text is
    // rejected rather than read past the buffer.
    if (size - i < length) return false;
    // Every range lies within 80..BF, so this check also makes the second byte a continuation
    // byte.
    if (bytes[i + 1] < secondLowest || bytes[i + 1] > secondHighest) return false;
    for (size_t k = 2; k < length; ++k)
      if (!IsContinuation(bytes[i + k])) return false;
    i += length;
  }
  return beyondAscii;
}

// `flags` 0: a byte that is no character becomes a stand-in; false only
// when nothing could be decoded. MB_ERR_INVALID_CHARS: false at such a byte.
bool ToWide(UINT codePage, DWORD flags, const char* text, size_t size, std::wstring& wide) {
  wide.clear();
  if (size == 0) return true;
  const int length = static_cast<int>(size);
  // The first call only measures; an empty input was returned above because a zero length makes
  // the call fail.
  const int wideLength = ::MultiByteToWideChar(codePage, flags, text, length, nullptr, 0);
  if (wideLength <= 0) return false;
  wide.resize(static_cast<size_t>(wideLength));
  if (::MultiByteToWideChar(codePage, flags, text, length, &wide[0], wideLength) != wideLength) {
    wide.clear();
    return false;
  }
  return true;
}

std::wstring FromMultiByte(UINT codePage, const unsigned char* bytes, size_t size) {
  std::wstring wide;
  // The result is dropped: on failure `wide` is left empty, so a text that cannot be decoded reads
  // as an empty table.
  ToWide(codePage, 0, reinterpret_cast<const char*>(bytes), size, wide);
  return wide;
}

std::wstring FromUtf16(const unsigned char* bytes, size_t size, bool bigEndian) {
  constexpr int kByteBits = 8;
  // An odd final byte is dropped by size / 2; little-endian bytes 41 00 give the unit 0x0041.
  std::wstring wide(size / 2, L'\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    const unsigned first = bytes[2 * i];
    const unsigned second = bytes[2 * i + 1];
    wide[i] = static_cast<wchar_t>(bigEndian ? (first << kByteBits) | second
                                             : (second << kByteBits) | first);
  }
  return wide;
}
}  // namespace

TextEncoding DetectEncoding(const unsigned char* bytes, size_t size) {
  if (StartsWith(bytes, size, kUtf16LittleMark, kUtf16MarkSize))
    return TextEncoding::kUtf16LittleEndian;
  if (StartsWith(bytes, size, kUtf16BigMark, kUtf16MarkSize)) return TextEncoding::kUtf16BigEndian;
  if (StartsWith(bytes, size, kUtf8Mark, kUtf8MarkSize)) return TextEncoding::kUtf8Marked;
  if (IsUtf8BeyondAscii(bytes, size)) return TextEncoding::kUtf8;
  return TextEncoding::kCodePage;
}

std::wstring DecodeText(const unsigned char* bytes, size_t size, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf16LittleEndian:
      // These cases need `size` to be at least the mark's length, as it is when DetectEncoding
      // chose them from the same bytes.
      return FromUtf16(bytes + kUtf16MarkSize, size - kUtf16MarkSize, false);
    case TextEncoding::kUtf16BigEndian:
      return FromUtf16(bytes + kUtf16MarkSize, size - kUtf16MarkSize, true);
    case TextEncoding::kUtf8Marked:
      return FromMultiByte(CP_UTF8, bytes + kUtf8MarkSize, size - kUtf8MarkSize);
    case TextEncoding::kUtf8:
      return FromMultiByte(CP_UTF8, bytes, size);
    case TextEncoding::kCodePage:
      break;
  }
  return FromMultiByte(CP_ACP, bytes, size);
}

bool DecodeCodePageStrictly(const char* text, size_t size, std::wstring& wide) {
  return ToWide(CP_ACP, MB_ERR_INVALID_CHARS, text, size, wide);
}

void FitUtf8(const wchar_t* wide, size_t length, char* text, size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  if (length == 0) return;
  const size_t longest = size - 1;
  const int wideLength = static_cast<int>(length);
  const int utf8Size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
  if (utf8Size <= 0) return;
  std::vector<char> utf8(static_cast<size_t>(utf8Size));
  ::WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, utf8.data(), utf8Size, nullptr, nullptr);
  size_t kept = utf8.size();
  // The cut moves back while the byte at it is a continuation byte, so it falls before a lead
  // byte. With "a€" (1 + 3 bytes) and size 3, longest is 2, utf8[2] is a continuation and utf8[1]
  // a lead, so 1 byte, "a", is kept.
  if (kept > longest) {
    kept = longest;
    while (kept > 0 && IsContinuation(static_cast<unsigned char>(utf8[kept]))) --kept;
  }
  for (size_t i = 0; i < kept; ++i) text[i] = utf8[i];
  text[kept] = '\0';
}
