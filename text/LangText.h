#pragma once
#include <cstddef>

#include "base/FixedText.h"

constexpr char kLangFileName[] = "lang.ini";

// The longest text of a table in the PC's code page, in its bytes; of a
// UTF-8 or UTF-16 table, in bytes of UTF-8.
constexpr size_t kLongestLangValue = kFixedTextSize - 1;
// A looked-up text as UTF-8: each byte of a code-page text may take up to
// three.
constexpr size_t kLangTextSize = 3 * kLongestLangValue + 1;
using LangTextBuffer = char[kLangTextSize];

// Looks a text up in the lang.ini beside the program (whatever the current
// folder) and writes it as UTF-8 into `text`, cut before the first character
// past kLongestLangValue, never inside one. lang.ini may be UTF-16 or UTF-8
// (each with or without its mark: UTF-16 needs it) or in the PC's code page.
// The table is read once and kept until its file changes. A missing file,
// section or key gives the program's built-in English text, or the empty
// text for a key it does not know. With no lang.ini beside the program,
// the table of the user's display language under lang\ beside it takes
// its place, where there is one. Returns `text`.
char* LookUpLangText(const char* section, const char* key, LangTextBuffer& text);

// The same lookup in the text table at `langPath`.
char* LookUpLangTextIn(const char* langPath, const char* section, const char* key,
                       LangTextBuffer& text);

// The built-in English text of a key; the empty text for a key the program
// does not read.
const char* BuiltInLangText(const char* section, const char* key);

// The path of the lang.ini beside the program, in UTF-8; false when no path
// to it fits in 260 bytes.
bool LangFilePath(FixedText& path);
