#pragma once
// One value of an INI text already decoded to UTF-16, found by the rules the
// platform's profile reader follows, so that a Unicode lang.ini reads as a
// code-page one does: lines trimmed of blanks, "[section]" headers, "key=value"
// lines with the blanks around the key and the value dropped (a line without
// "=" is no key), section and key
// names compared without regard to case, the first section and key of a name
// winning, and one pair of enclosing quotes taken off the value.
#include <string>

// False when the section or the key is not there. Section and key are ASCII.
bool FindIniValue(const std::wstring& contents, const char* section, const char* key,
                  std::wstring& value);
