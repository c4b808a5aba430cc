/*
 * Turns a wide text into the bytes of a file in each Encoding. The UTF-16 forms are split into
 * bytes by hand behind their byte-order mark; the UTF-8 and code-page forms go through
 * WideCharToMultiByte.
 */
#include "harness/support/EncodedText.h"

namespace {
std::string Utf16Bytes(const std::wstring& text, bool bigEndian) {
  constexpr int kByteBits = 8;
  constexpr unsigned kByteMask = 0xFF;
  // L"A" gives FF FE 41 00 little-endian and FE FF 00 41 big-endian.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (wchar_t c : text) {
    const char low = static_cast<char>(static_cast<unsigned>(c) & kByteMask);
    const char high = static_cast<char>((static_cast<unsigned>(c) >> kByteBits) & kByteMask);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}
}  // namespace

std::string Narrow(const std::wstring& text, UINT codePage) {
  const int length = static_cast<int>(text.size());
  // The first call, with no buffer, returns the size needed and the second fills it. A size of 0,
  // from empty text or a failure, gives an empty string.
  const int size =
      ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(codePage, 0, text.data(), length, &bytes[0], size, nullptr, nullptr);
  return bytes;
}

std::string Encode(const std::wstring& text, Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf16Little:
      return Utf16Bytes(text, false);
    case Encoding::kUtf16Big:
      return Utf16Bytes(text, true);
    case Encoding::kUtf8Marked:
      return "\xEF\xBB\xBF" + Narrow(text, CP_UTF8);
    case Encoding::kUtf8:
      return Narrow(text, CP_UTF8);
    case Encoding::kCodePage:
      break;
  }
  // kCodePage, and any value outside the enum, use CP_ACP, the system's ANSI code page.
  return Narrow(text, CP_ACP);
}
