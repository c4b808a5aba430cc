#pragma once
// The text table of the user's Windows display language, for a copy of the
// program with no lang.ini beside it: lang\<language>\lang.ini beside the
// program, where <language> is the language's ISO 639 name ("de", "ja").
#include <windows.h>

#include <string>

#include "base/FixedText.h"

// The folder name under lang\ of `language`; false when the system has no
// name for it.
bool LanguageFolderName(LANGID language, std::string& name);

// `besideProgram` is the path of the lang.ini beside the program (UTF-8).
// When no file is there and the display language's table is, `path` gets
// that table's path; otherwise `besideProgram`.
void ChooseTextTable(const char* besideProgram, FixedText& path);
