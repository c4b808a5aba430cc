#include "text/LangText.h"

#include <windows.h>

#include <string>

#include "text/FormatFixed.h"
#include "text/SplitPath.h"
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

char* LookUpLangText(const char* section, const char* key, FixedText& text) {
  FixedText langPath;
  if (!LangFilePath(langPath)) {
    text[0] = '\0';
    return text;
  }
  text[0] = '\0';
  std::wstring widePath;
  std::wstring wideSection;
  std::wstring wideKey;
  if (!WideFromUtf8(langPath, widePath) || !WideFromUtf8(section, wideSection) ||
      !WideFromUtf8(key, wideKey)) {
    return text;
  }
  wchar_t value[kFixedTextSize];
  ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), L"", value, kFixedTextSize,
                             widePath.c_str());
  // The texts stay in the PC's code page, as the dialog shows them.
  const int size = ::WideCharToMultiByte(CP_ACP, 0, value, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return text;
  std::string bytes(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, value, -1, &bytes[0], size, nullptr, nullptr);
  FormatFixed(text, "%.*s", static_cast<int>(kFixedTextSize - 1), bytes.c_str());
  return text;
}
