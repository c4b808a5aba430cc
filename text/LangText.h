#pragma once
#include "base/FixedText.h"

constexpr char kLangFileName[] = "lang.ini";

// Looks a text up in the lang.ini beside the program (whatever the current
// folder) and writes it as UTF-8, cut to 259 bytes at a character boundary,
// into `text`. lang.ini may be UTF-16 or UTF-8 (each with or without its
// mark: UTF-16 needs it) or in the PC's code page. A missing file, section or
// key gives the program's built-in English text, or the empty text for a
// key it does not know. With no lang.ini beside the program, the table of
// the user's display language under lang\ beside it takes its place, where
// there is one. Returns `text`.
char* LookUpLangText(const char* section, const char* key, FixedText& text);

// The same lookup in the text table at `langPath`.
char* LookUpLangTextIn(const char* langPath, const char* section, const char* key, FixedText& text);

// The built-in English text of a key; the empty text for a key the program
// does not read.
const char* BuiltInLangText(const char* section, const char* key);

// The path of the lang.ini beside the program, in UTF-8; false when no path
// to it fits in 260 bytes.
bool LangFilePath(FixedText& path);
