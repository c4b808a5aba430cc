#include "text/LangText.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/UniqueResource.h"
#include "text/FormatFixed.h"
#include "text/IniValue.h"
#include "text/LangKeys.h"
#include "text/SplitPath.h"
#include "text/TextEncoding.h"

namespace {
// Longest path the wide Windows API accepts; the module path of a program in
// a deep folder can exceed 260 characters.
constexpr DWORD kLongPathSize = 32768;

// For a program folder too long for a 260-byte path, the folder's short
// (8.3) form may still fit. The long-path buffers live on the heap: the image
// sender's thread looks texts up too.
bool ShortLangFilePath(FixedText& path) {
  std::vector<char> longPath(kLongPathSize);
  DWORD length = ::GetModuleFileNameA(::GetModuleHandleA(nullptr), longPath.data(), kLongPathSize);
  if (length == 0 || length >= kLongPathSize) return false;
  char* lastSeparator = std::strrchr(longPath.data(), '\\');
  if (!lastSeparator) return false;
  lastSeparator[1] = '\0';
  std::vector<char> shortFolder(kLongPathSize);
  DWORD shortLength = ::GetShortPathNameA(longPath.data(), shortFolder.data(), kLongPathSize);
  if (shortLength == 0 || shortLength >= kLongPathSize) return false;
  return FormatFixed(path, "%s%s", shortFolder.data(), kLangFileName) >= 0;
}

// A larger table is left to the platform's reader, as a code-page file.
constexpr DWORD kLargestDecodedTable = 64 * 1024 * 1024;
// Given back for a missing key only: a key that is there gives its value.
constexpr char kMissingMark[] = "?";

// The whole file; false when it cannot be read or is too large to decode.
bool ReadTable(const char* path, std::vector<unsigned char>& bytes) {
  UniqueHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
// exactly as it always has; false when the key is not there.
bool FindCodePageValue(const char* path, const char* section, const char* key,
                       std::wstring& value) {
  FixedText bytes;
  ::GetPrivateProfileStringA(section, key, "", bytes, kFixedTextSize, path);
  if (bytes[0] == '\0') {
    // Empty: an empty value, or no key at all, which alone gives the default.
    char probe[sizeof kMissingMark];
    ::GetPrivateProfileStringA(section, key, kMissingMark, probe, sizeof probe, path);
    if (probe[0] != '\0') return false;
  }
  const unsigned char* start = reinterpret_cast<const unsigned char*>(bytes);
  value = DecodeText(start, std::strlen(bytes), TextEncoding::kCodePage);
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
  FixedText modulePath = "";
  DWORD length = ::GetModuleFileNameA(::GetModuleHandleA(nullptr), modulePath, kFixedTextSize);
  if (length == 0 || length >= kFixedTextSize) return ShortLangFilePath(path);

  char drive[kDriveSize];
  char folder[kFolderSize];
  char fileName[kFileNameSize];
  char extension[kExtensionSize];
  SplitPath(modulePath, drive, folder, fileName, extension);
  if (FormatFixed(path, "%s%s%s", drive, folder, kLangFileName) < 0) return ShortLangFilePath(path);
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
  return LookUpLangTextIn(langPath, section, key, text);
}
