#pragma once
// A 260-byte buffer, a classic path's limit: the program's folder and the
// paths made in it (lang.ini, the driver installer), and the current folder
// the installer is looked for in. The update files and the run log take
// paths of any length instead (std::string). A text of lang.ini is bounded
// by it (kLongestLangValue in text/LangText.h: 259 bytes, of UTF-8 for a
// Unicode table, so 86 characters of Japanese) but held in a larger buffer,
// LangTextBuffer, as a code-page text may grow in UTF-8.
#include <cstddef>

constexpr size_t kFixedTextSize = 260;
using FixedText = char[kFixedTextSize];
