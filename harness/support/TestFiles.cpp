/*
 * File helpers over UTF-8 paths, built on the wide Windows calls: the test program's own folder,
 * whole-file reads and writes, shifting a write time, copying, and checking or making folders.
 * Failure comes back as false or an empty result, never as an exception.
 */
#include "harness/support/TestFiles.h"

#include <windows.h>

#include "base/UniqueResource.h"
#include "files/Utf8Path.h"

std::string BinFolder() {
  std::string full;
  if (!ProgramPathUtf8(full)) return std::string();
  // Everything before the last slash or backslash: "C:\b\bin\t.exe" gives "C:\b\bin". When the
  // program path is unknown, the result is empty and BinPath yields "\name".
  return full.substr(0, full.find_last_of("\\/"));
}

std::string BinPath(const std::string& name) { return BinFolder() + "\\" + name; }

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  UniqueHandle file(
      CreateFileUtf8(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
  if (!file) return false;
  DWORD written = 0;
  return ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
         written == bytes.size();
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  UniqueHandle file(CreateFileUtf8(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  std::vector<unsigned char> bytes;
  LARGE_INTEGER size{};
  if (!file || !::GetFileSizeEx(file.get(), &size)) return bytes;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() &&
      !::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    read = 0;
  }
  // Trimmed to the bytes actually read; a failed read leaves the result empty.
  bytes.resize(read);
  return bytes;
}

std::string ReadText(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  if (!WideFromUtf8(utf8.c_str(), wide)) wide.clear();
  return wide;
}

// "C:\t\a.bin" gives L"\\?\C:\t\a.bin".
std::wstring LongForm(const std::string& path) { return L"\\\\?\\" + Wide(path); }

bool MoveWriteTime(const std::string& path, long long seconds) {
  constexpr long long kTicksPerSecond = 10000000;
  UniqueHandle file(CreateFileUtf8(path.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ, OPEN_EXISTING, 0));
  FILETIME written;
  if (!file || !::GetFileTime(file.get(), nullptr, nullptr, &written)) return false;
  ULARGE_INTEGER ticks;
  ticks.LowPart = written.dwLowDateTime;
  ticks.HighPart = written.dwHighDateTime;
  // FILETIME counts 100-ns ticks, so 2 seconds adds 20,000,000. A negative count wraps in unsigned
  // arithmetic and so moves the time back.
  ticks.QuadPart += static_cast<ULONGLONG>(seconds * kTicksPerSecond);
  written.dwLowDateTime = ticks.LowPart;
  written.dwHighDateTime = ticks.HighPart;
  return ::SetFileTime(file.get(), nullptr, nullptr, &written) != FALSE;
}

bool CopyInto(const std::string& sourcePath, const std::string& folder, const std::string& name) {
  std::wstring source;
  std::wstring target;
  return WideFromUtf8(sourcePath.c_str(), source) &&
         WideFromUtf8((folder + "\\" + name).c_str(), target) &&
         ::CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
}

bool FileExists(const std::string& path) {
  return FileAttributesUtf8(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolder(const std::string& path) {
  std::wstring wide;
  // CreateDirectoryW makes no parents and fails on a folder that already exists.
  return WideFromUtf8(path.c_str(), wide) && ::CreateDirectoryW(wide.c_str(), nullptr) != FALSE;
}
