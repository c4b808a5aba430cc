#include "text/LangText.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "base/UniqueResource.h"
#include "files/Utf8Path.h"
#include "text/DisplayLanguage.h"
#include "text/FormatFixed.h"
#include "text/LangKeys.h"
#include "text/LangTableCache.h"
#include "text/SplitPath.h"
#include "text/TextEncoding.h"

namespace {
// For a program folder too long for a 260-byte path, the folder's short
// (8.3) form may still fit.
bool ShortLangFilePath(const std::string& modulePath, FixedText& path) {
  const size_t separator = modulePath.find_last_of('\\');
  if (separator == std::string::npos) return false;
  std::string shortFolder;
  if (!ShortPathUtf8(modulePath.substr(0, separator + 1).c_str(), shortFolder)) return false;
  return FormatFixed(path, "%s%s", shortFolder.c_str(), kLangFileName) >= 0;
}

// Given back for a missing key only: a key that is there gives its value.
constexpr wchar_t kMissingMark[] = L"?";
constexpr DWORD kMissingMarkSize = sizeof kMissingMark / sizeof kMissingMark[0];

// A table that cannot be read here goes through the platform's reader, as a
// code-page file (the wide reader decodes a file without a mark in the PC's
// code page, as the narrow one does, and takes a path in any script); false
// when the key is not there.
bool FindWithPlatformReader(const char* path, const char* section, const char* key,
                            std::wstring& value) {
  std::wstring widePath;
  std::wstring wideSection;
  std::wstring wideKey;
  if (!WideFromUtf8(path, widePath) || !WideFromUtf8(section, wideSection) ||
      !WideFromUtf8(key, wideKey)) {
    return false;
  }
  wchar_t text[kFixedTextSize];
  ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), L"", text, kFixedTextSize,
                             widePath.c_str());
  if (text[0] == L'\0') {
    // Empty: an empty value, or no key at all, which alone gives the default.
    wchar_t probe[kMissingMarkSize];
    ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), kMissingMark, probe,
                               kMissingMarkSize, widePath.c_str());
    if (probe[0] != L'\0') return false;
  }
  value = text;
  return true;
}

LangTableCache& TheTable() {
  static LangTableCache table;
  return table;
}

bool FindValue(const char* path, const char* section, const char* key, std::wstring& value,
               TextEncoding& encoding) {
  switch (TheTable().Find(path, section, key, value, encoding)) {
    case LangTableCache::Result::kFound:
      return true;
    case LangTableCache::Result::kMissing:
      return false;
    case LangTableCache::Result::kUnreadable:
      break;
  }
  // Unreadable here need not be unreadable to the platform's reader.
  encoding = TextEncoding::kCodePage;
  return FindWithPlatformReader(path, section, key, value);
}

void CopyBuiltIn(const char* section, const char* key, LangTextBuffer& text) {
  std::snprintf(text, kLangTextSize, "%s", BuiltInLangText(section, key));
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The length of the longest start of `value` whose code-page form takes at
// most kLongestLangValue bytes, never inside a character.
size_t CodePageFit(const std::wstring& value) {
  size_t bytes = 0;
  size_t kept = 0;
  while (kept < value.size()) {
    const size_t units = IsHighSurrogate(value[kept]) && kept + 1 < value.size() ? 2 : 1;
    const int size = ::WideCharToMultiByte(CP_ACP, 0, &value[kept], static_cast<int>(units),
                                           nullptr, 0, nullptr, nullptr);
    if (size <= 0 || bytes + static_cast<size_t>(size) > kLongestLangValue) break;
    bytes += static_cast<size_t>(size);
    kept += units;
  }
  return kept;
}

bool SameName(const char* a, const char* b) { return ::lstrcmpiA(a, b) == 0; }
}  // namespace

bool LangFilePath(FixedText& path) {
  std::string modulePath;
  if (!ProgramPathUtf8(modulePath)) return false;
  if (modulePath.size() >= kFixedTextSize) return ShortLangFilePath(modulePath, path);

  char drive[kDriveSize];
  char folder[kFolderSize];
  char fileName[kFileNameSize];
  char extension[kExtensionSize];
  SplitPath(modulePath.c_str(), drive, folder, fileName, extension);
  if (FormatFixed(path, "%s%s%s", drive, folder, kLangFileName) < 0) {
    return ShortLangFilePath(modulePath, path);
  }
  return true;
}

const char* BuiltInLangText(const char* section, const char* key) {
  for (const lang::BuiltInText& entry : lang::kBuiltInTexts) {
    if (SameName(entry.section, section) && SameName(entry.key, key)) return entry.english;
  }
  return "";
}

char* LookUpLangTextIn(const char* langPath, const char* section, const char* key,
                       LangTextBuffer& text) {
  std::wstring value;
  TextEncoding encoding = TextEncoding::kCodePage;
  if (FindValue(langPath, section, key, value, encoding)) {
    // A code-page text is cut in its own bytes, as the platform's narrow
    // reader cuts it; a Unicode one in bytes of UTF-8.
    if (encoding == TextEncoding::kCodePage) {
      FitUtf8(value.c_str(), CodePageFit(value), text, kLangTextSize);
    } else {
      FitUtf8(value.c_str(), value.size(), text, kLongestLangValue + 1);
    }
  } else {
    CopyBuiltIn(section, key, text);
  }
  return text;
}

char* LookUpLangText(const char* section, const char* key, LangTextBuffer& text) {
  FixedText langPath;
  if (!LangFilePath(langPath)) {
    CopyBuiltIn(section, key, text);
    return text;
  }
  FixedText table;
  ChooseTextTable(langPath, table);
  return LookUpLangTextIn(table, section, key, text);
}
