/*
 * Checks an update file's header, reads a whole image into a block, and records the file's stamp
 * and the block's SHA-256. CheckUpdateHeader reads and classifies the first kHeaderCheckSize
 * bytes. LoadUpdateImage reads the whole file through ReadWholeFile and keeps it only if its first
 * bytes still match that checked header with the send flag set. StampOfFile and SameStamp compare
 * size and last write time.
 */
#include "update/UpdateFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/Utf8Path.h"
#include "framework/File.h"
#include "update/Sha256.h"

namespace {
// Only a file that is not there may be skipped in silence: one that is there
// but cannot be opened would otherwise be left out of the update unnoticed.
bool NamesNothing(const char* path) {
  // A lookup that fails for any other reason, such as denied access, counts as a file that is
  // there.
  if (FileAttributesUtf8(path) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

HeaderCheck ExamineHeader(const BYTE* bytes, DWORD size) {
  // A file of 1027 bytes gives kTooShort, so byte 0 is read only when at least 1028 bytes are
  // there.
  if (size < kHeaderCheckSize) return HeaderCheck::kTooShort;
  if (bytes[kMarkerOffset] != kImageMarker) return HeaderCheck::kNotMarked;
  return HeaderCheck::kReadable;
}

unsigned long long Combined(DWORD high, DWORD low) {
  // For example, high 1 and low 5 give 4294967301.
  return (static_cast<unsigned long long>(high) << 32) | low;
}
}  // namespace

bool IsCheckedImage(const BYTE* image, DWORD size, const BYTE (&checked)[kHeaderCheckSize]) {
  // The send flag is tested here as well, so a header that matches but is unflagged is still
  // refused.
  return ExamineHeader(image, size) == HeaderCheck::kReadable && image[kSendFlagOffset] != 0 &&
         std::memcmp(image, checked, kHeaderCheckSize) == 0;
}

HeaderCheck CheckUpdateHeader(const char* path, BYTE (&header)[kHeaderCheckSize]) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareExclusive)) {
    return NamesNothing(path) ? HeaderCheck::kAbsent : HeaderCheck::kUnreadable;
  }
  // Fewer bytes than kHeaderCheckSize make ExamineHeader report kTooShort.
  UINT got = file.Read(header, kHeaderCheckSize);
  file.Close();
  return ExamineHeader(header, got);
}

bool SendFlagSet(const BYTE (&header)[kHeaderCheckSize]) { return header[kSendFlagOffset] != 0; }

bool LoadUpdateImage(const char* path, const BYTE (&checked)[kHeaderCheckSize], ImageBlock& block,
                     DWORD& size, ImageTaken& taken) {
  DWORD got = 0;
  ImageTaken read;
  // The result goes into `taken` only on success, so a failed or mismatched load leaves it as it
  // was.
  if (!ReadWholeFile(path, block, got, read)) return false;
  if (!IsCheckedImage(block.Data(), got, checked)) return false;
  size = got;
  taken = std::move(read);
  return true;
}

// An unhashed image never matches, not even an empty hex.
bool ImageTaken::HashIs(const std::string& hex) const { return Hashed() && hex == sha256; }

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && ::CompareFileTime(&a.written, &b.written) == 0;
}

bool StampOfFile(const char* path, FileStamp& stamp) {
  std::wstring wide;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!WidePathFromUtf8(path, wide) ||
      !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    return false;
  }
  stamp.size = Combined(data.nFileSizeHigh, data.nFileSizeLow);
  stamp.written = data.ftLastWriteTime;
  return true;
}

bool ReadWholeFile(const char* path, ImageBlock& block, DWORD& size, ImageTaken& taken,
                   FileReads& reads, const std::atomic<bool>* letGo) {
  UniqueHandle file(CreateFileUtf8(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  if (!file) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info)) return false;
  // A size the device's 32-bit count cannot hold.
  if (info.nFileSizeHigh != 0) return false;
  const DWORD length = info.nFileSizeLow;

  BYTE* bytes = block.Reserve(length);
  if (!bytes) return false;
  DWORD got = 0;
  // `letGo` is checked before each piece: a 10 MiB file is read as 4, 4 and 2 MiB, with three
  // checks.
  while (got < length) {
    if (letGo && letGo->load(std::memory_order_acquire)) return false;
    const DWORD piece = (std::min)(length - got, kReadPieceBytes);
    DWORD read = 0;
    // A piece that reads short: the file shrank meanwhile.
    if (!reads.Read(file.get(), bytes + got, piece, &read) || read != piece) return false;
    got += read;
  }
  // Hashed here, once, from the block that goes out: on the read-ahead
  // thread this costs the stage nothing.
  if (!Sha256().OfBytes(bytes, got, taken.sha256)) taken.sha256.clear();
  size = got;
  taken.stamp.size = length;
  taken.stamp.written = info.ftLastWriteTime;
  return true;
}
