#include "update/UpdateFile.h"

#include <cstring>

#include "framework/File.h"
#include "text/Utf8Path.h"

namespace {
// Only a file that is not there may be skipped in silence: one that is there
// but cannot be opened would otherwise be left out of the update unnoticed.
bool NamesNothing(const char* path) {
  if (FileAttributesUtf8(path) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

HeaderCheck ExamineHeader(const BYTE* bytes, DWORD size) {
  if (size < kHeaderCheckSize) return HeaderCheck::kTooShort;
  if (bytes[kMarkerOffset] != kImageMarker) return HeaderCheck::kNotMarked;
  return HeaderCheck::kReadable;
}

// The loaded image is the file whose header passed the check.
bool IsCheckedImage(const BYTE* image, DWORD size, const BYTE (&checked)[kHeaderCheckSize]) {
  return ExamineHeader(image, size) == HeaderCheck::kReadable && image[kSendFlagOffset] != 0 &&
         std::memcmp(image, checked, kHeaderCheckSize) == 0;
}
}  // namespace

HeaderCheck CheckUpdateHeader(const char* path, BYTE (&header)[kHeaderCheckSize]) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareExclusive)) {
    return NamesNothing(path) ? HeaderCheck::kAbsent : HeaderCheck::kUnreadable;
  }
  UINT got = file.Read(header, kHeaderCheckSize);
  file.Close();
  return ExamineHeader(header, got);
}

bool SendFlagSet(const BYTE (&header)[kHeaderCheckSize]) { return header[kSendFlagOffset] != 0; }

bool LoadUpdateImage(const char* path, const BYTE (&checked)[kHeaderCheckSize],
                     UniqueHeapBlock& image, DWORD& size) {
  UniqueHandle file(CreateFileUtf8(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  if (!file) return false;
  DWORD sizeHigh = 0;
  DWORD sizeLow = ::GetFileSize(file.get(), &sizeHigh);
  if (sizeLow == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return false;
  if (sizeHigh != 0) return false;

  UniqueHeapBlock block(::HeapAlloc(::GetProcessHeap(), 0, sizeLow ? sizeLow : 1));
  if (!block) return false;
  DWORD got = 0;
  if (!::ReadFile(file.get(), block.get(), sizeLow, &got, nullptr) || got != sizeLow) return false;
  if (!IsCheckedImage(static_cast<const BYTE*>(block.get()), got, checked)) return false;
  image = std::move(block);
  size = got;
  return true;
}
