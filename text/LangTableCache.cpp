/*
 * Keeps one decoded text table in memory and answers lookups from it under a mutex. Each Find
 * first reads the file's attributes and reloads through Load only when the path, size or last
 * write time differ from the cached ones. Load clears the table before reading, so a failed reload
 * leaves no old values behind. Reads counts the loads that succeeded.
 */
#include "text/LangTableCache.h"

#include <vector>

#include "base/UniqueResource.h"
#include "files/Utf8Path.h"

namespace {
constexpr int kHighPartBits = 32;

ULONGLONG SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& stamp) {
  // The high part is shifted up 32 bits and joined with the low part: high 1, low 5 gives
  // 4294967301.
  return (static_cast<ULONGLONG>(stamp.nFileSizeHigh) << kHighPartBits) | stamp.nFileSizeLow;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The whole file; false when it cannot be read whole.
bool ReadWhole(const char* path, ULONGLONG size, std::vector<unsigned char>& bytes) {
  UniqueHandle file(CreateFileUtf8(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  if (!file) return false;
  // The buffer is sized from the size the attributes reported; a file that shrank since then gives
  // a short read and false, and an empty file needs no ReadFile at all.
  bytes.resize(static_cast<size_t>(size));
  DWORD read = 0;
  return bytes.empty() ||
         (::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
          read == bytes.size());
}
}  // namespace

LangTableCache::Result LangTableCache::Find(const char* path, const char* section, const char* key,
                                            std::wstring& value, TextEncoding& encoding) {
  std::lock_guard<std::mutex> hold(m_lock);
  std::wstring widePath;
  WIN32_FILE_ATTRIBUTE_DATA stamp;
  if (!WideFromUtf8(path, widePath) ||
      !::GetFileAttributesExW(widePath.c_str(), GetFileExInfoStandard, &stamp)) {
    // Clearing the flag makes the next Find reload even if the same file comes back with the same
    // stamp.
    m_loaded = false;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Result::kMissing
                                                                          : Result::kUnreadable;
  }
  if (stamp.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    m_loaded = false;
    return Result::kMissing;
  }
  const bool unchanged = m_loaded && m_path == path && m_size == SizeOf(stamp) &&
                         SameTime(m_written, stamp.ftLastWriteTime);
  // A failed load has already cleared the cache, so the next call reads the file again.
  if (!unchanged && !Load(path, stamp)) return Result::kUnreadable;
  encoding = m_encoding;
  return m_table.Find(section, key, value) ? Result::kFound : Result::kMissing;
}

unsigned long LangTableCache::Reads() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_reads;
}

bool LangTableCache::Load(const char* path, const WIN32_FILE_ATTRIBUTE_DATA& stamp) {
  m_loaded = false;
  m_table = IniTable();
  const ULONGLONG size = SizeOf(stamp);
  std::vector<unsigned char> bytes;
  // A table larger than kLargestDecodedTable is reported unreadable without being opened.
  if (size > kLargestDecodedTable || !ReadWhole(path, size, bytes)) return false;
  ++m_reads;
  m_encoding = DetectEncoding(bytes.data(), bytes.size());
  m_table = IniTable(DecodeText(bytes.data(), bytes.size(), m_encoding));
  m_path = path;
  m_size = size;
  m_written = stamp.ftLastWriteTime;
  m_loaded = true;
  return true;
}
