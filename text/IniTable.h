#pragma once
// The values of an INI text already decoded to UTF-16, read by the rules the
// platform's profile reader follows, so that a Unicode lang.ini reads as a
// code-page one does: lines trimmed of blanks, "[section]" headers,
// "key=value" lines with the blanks around the key and the value dropped (a
// line without "=" is no key), section and key names compared without regard
// to case, the first section and key of a name winning, and one pair of
// enclosing quotes taken off the value. Each line is read once, whatever its
// neighbours hold, so that a table of any length reads in one pass.
#include <string>
#include <unordered_map>

class IniTable {
 public:
  IniTable() = default;
  explicit IniTable(const std::wstring& contents);

  // False when the section or the key is not there. Section and key are ASCII.
  bool Find(const char* section, const char* key, std::wstring& value) const;

 private:
  // By section and key, each folded to lower case, joined by a line break,
  // which neither can hold.
  std::unordered_map<std::wstring, std::wstring> m_values;
};

// One value of `contents`, read as IniTable reads it.
bool FindIniValue(const std::wstring& contents, const char* section, const char* key,
                  std::wstring& value);
