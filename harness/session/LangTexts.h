#pragma once
// Texts read from a lang.ini the way the program reads them: as UTF-8, cut as
// the program cuts them, the built-in English when missing.
#include <string>

std::string LangIniText(const std::string& iniPath, const char* section, const char* key);
// A text of section "message" of build/bin's sample lang.ini.
std::string SampleText(const char* key);

// Pieces of a lang.ini of a test's own: "[section]" and its lines, and one
// line "key=value".
std::string LangIniSection(const char* section, const std::string& lines);
std::string LangIniLine(const char* key, const std::string& value);
