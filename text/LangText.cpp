#include "text/LangText.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/UniqueResource.h"
#include "text/DisplayLanguage.h"
#include "text/FormatFixed.h"
#include "text/IniValue.h"
#include "text/LangKeys.h"
#include "text/SplitPath.h"
#include "text/TextEncoding.h"
#include "text/Utf8Path.h"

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

// A larger table is left to the platform's reader, as a code-page file.
constexpr DWORD kLargestDecodedTable = 64 * 1024 * 1024;
// Given back for a missing key only: a key that is there gives its value.
constexpr wchar_t kMissingMark[] = L"?";
constexpr DWORD kMissingMarkSize = sizeof kMissingMark / sizeof kMissingMark[0];

// The whole file at `path` (UTF-8); false when it cannot be read or is too
// large to decode.
bool ReadTable(const char* path, std::vector<unsigned char>& bytes) {
  UniqueHandle file(CreateFileUtf8(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestDecodedTable) return false;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  return bytes.empty() ||
         (::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
          read == bytes.size());
}

// A code-page table goes through the platform's reader, so that it reads
// exactly as it always has (the wide reader decodes a file without a mark
// in the PC's code page, as the narrow one does); false when the key is not
// there. The wide reader takes a path in any script.
bool FindCodePageValue(const char* path, const char* section, const char* key,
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

bool FindValue(const char* path, const char* section, const char* key, std::wstring& value) {
  std::vector<unsigned char> bytes;
  if (!ReadTable(path, bytes)) {
    // Unreadable here need not be unreadable to the platform's reader.
    return FindCodePageValue(path, section, key, value);
  }
  const TextEncoding encoding = DetectEncoding(bytes.data(), bytes.size());
  if (encoding == TextEncoding::kCodePage) return FindCodePageValue(path, section, key, value);
  return FindIniValue(DecodeText(bytes.data(), bytes.size(), encoding), section, key, value);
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
                       FixedText& text) {
  std::wstring value;
  if (FindValue(langPath, section, key, value)) {
    FitUtf8(value.c_str(), value.size(), text);
  } else {
    FormatFixed(text, "%s", BuiltInLangText(section, key));
  }
  return text;
}

char* LookUpLangText(const char* section, const char* key, FixedText& text) {
  FixedText langPath;
  if (!LangFilePath(langPath)) {
    FormatFixed(text, "%s", BuiltInLangText(section, key));
    return text;
  }
  FixedText table;
  ChooseTextTable(langPath, table);
  return LookUpLangTextIn(table, section, key, text);
}
