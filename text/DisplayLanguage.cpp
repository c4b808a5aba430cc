#include "text/DisplayLanguage.h"

#include "files/Utf8Path.h"
#include "text/FormatFixed.h"

namespace {
constexpr char kLanguagesFolder[] = "lang";
// ISO 639 names are two or three letters.
constexpr int kLanguageNameSize = 9;

bool FileExists(const char* path) {
  const DWORD attributes = FileAttributesUtf8(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
}  // namespace

bool LanguageFolderName(LANGID language, std::string& name) {
  wchar_t iso[kLanguageNameSize] = L"";
  const LCID locale = MAKELCID(language, SORT_DEFAULT);
  // A count of 1 or less means at most the terminating zero was written, so there is no name.
  if (::GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, iso, kLanguageNameSize) <= 1) return false;
  return Utf8FromWide(iso, ::lstrlenW(iso), name);
}

void ChooseTextTable(const char* besideProgram, FixedText& path) {
  FormatFixed(path, "%s", besideProgram);
  if (FileExists(besideProgram)) return;
  std::string language;
  if (!LanguageFolderName(::GetUserDefaultUILanguage(), language)) return;
  const std::string beside(besideProgram);
  const size_t separator = beside.find_last_of('\\');
  if (separator == std::string::npos) return;
  const std::string table = beside.substr(0, separator + 1) + kLanguagesFolder + "\\" + language +
                            "\\" + beside.substr(separator + 1);
  FixedText fitted;
  // Formatting into a scratch buffer first leaves `path` at `besideProgram` when the longer path
  // does not fit.
  if (FileExists(table.c_str()) && FormatFixed(fitted, "%s", table.c_str()) >= 0) {
    FormatFixed(path, "%s", fitted);
  }
}
