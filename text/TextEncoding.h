#pragma once
// How a text file is encoded, told by its bytes, and its decoding to UTF-16
// and the program's UTF-8 texts.
#include <cstddef>
#include <string>

#include "base/FixedText.h"

enum class TextEncoding {
  kUtf16LittleEndian,  // marked FF FE
  kUtf16BigEndian,     // marked FE FF
  kUtf8Marked,         // marked EF BB BF
  kUtf8,               // no mark, valid UTF-8 with bytes beyond ASCII
  kCodePage,           // anything else: the PC's own code page
};

TextEncoding DetectEncoding(const unsigned char* bytes, size_t size);

// The file's text as UTF-16, its mark left out.
std::wstring DecodeText(const unsigned char* bytes, size_t size, TextEncoding encoding);

// `size` bytes in the PC's code page as UTF-16; false, and `wide` empty,
// when a byte is no character of it (where DecodeText puts a stand-in).
bool DecodeCodePageStrictly(const char* text, size_t size, std::wstring& wide);

// Writes `wide` as UTF-8 into the `size` bytes at `text`. A text longer than
// size - 1 bytes is cut before the first character that does not fit whole,
// never inside one.
void FitUtf8(const wchar_t* wide, size_t length, char* text, size_t size);
inline void FitUtf8(const wchar_t* wide, size_t length, FixedText& text) {
  FitUtf8(wide, length, text, kFixedTextSize);
}
