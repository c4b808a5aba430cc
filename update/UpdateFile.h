#pragma once
// An update file: a 1024-byte image header followed by the payload. Only two
// header bytes mean anything to the updater: the marker and the send flag.
// The first 20 bytes are the start command the device receives before the
// payload; the rest of the header never leaves the host.
#include <atomic>
#include <string>

#include "base/FixedText.h"
#include "base/UniqueResource.h"
#include "update/FileReads.h"
#include "update/ImageBlock.h"

constexpr DWORD kImageHeaderSize = 1024;
constexpr DWORD kStartCommandSize = 20;
// The header check reads this much: a file shorter than a header and four
// payload bytes is not an update file.
constexpr DWORD kSmallestPayloadSize = 4;
constexpr DWORD kHeaderCheckSize = kImageHeaderSize + kSmallestPayloadSize;
constexpr BYTE kImageMarker = '#';
constexpr DWORD kMarkerOffset = 0;
constexpr DWORD kSendFlagOffset = 1;
// An image is read in pieces of at most this many bytes: some network shares
// refuse a single read of tens of MiB (ERROR_NO_SYSTEM_RESOURCES), and a
// read that is let go stops at the next piece.
constexpr DWORD kReadPieceBytes = 4 * 1024 * 1024;

enum class HeaderCheck {
  kAbsent,      // nothing of that name: the stage is skipped without a message
  kUnreadable,  // there, but it cannot be opened (held, a folder, no access)
  kTooShort,    // fewer than kHeaderCheckSize bytes could be read
  kNotMarked,   // byte 0 is not the marker
  kReadable,    // marker present; the send flag decides what follows
};

// Paths are UTF-8.

// Reads the first kHeaderCheckSize bytes of `path` into `header`; the file is
// opened read-only with no sharing and closed again.
HeaderCheck CheckUpdateHeader(const char* path, BYTE (&header)[kHeaderCheckSize]);

bool SendFlagSet(const BYTE (&header)[kHeaderCheckSize]);

// What tells a file read earlier from the same file changed since: its size
// and its last write.
struct FileStamp {
  unsigned long long size = 0;
  FILETIME written = {};
};
bool SameStamp(const FileStamp& a, const FileStamp& b);
bool StampOfFile(const char* path, FileStamp& stamp);

// An image as the run took it for the device: the file's stamp while it was
// read, and the SHA-256 of the bytes in memory, the very bytes the sender
// sends. What a run records of an image comes from here, never from the file
// again: a file can change under the same stamp (a rewrite with its write
// time put back, FAT's 2-second times, a share's cached metadata).
struct ImageTaken {
  FileStamp stamp;
  // Lower-case hex; empty when the system could not hash.
  std::string sha256;

  bool Hashed() const { return !sha256.empty(); }
  // Whether the image's bytes have the SHA-256 `hex`, in lower case as
  // Sha256 and ChecksumList give it.
  bool HashIs(const std::string& hex) const;
};

// Reads the whole file into `block`, which must be the file whose header
// passed: at least kHeaderCheckSize bytes, marked, its send flag set and its
// first kHeaderCheckSize bytes those of `checked`. False when the file cannot
// be opened, is 4 GiB or larger (its size would not fit the device's 32-bit
// count), does not fit in memory, reads short or is not what was checked
// (changed in between); what the block holds then means nothing. `size` is
// the image's; `taken`: the file's stamp while it was read and the hash of
// the block.
bool LoadUpdateImage(const char* path, const BYTE (&checked)[kHeaderCheckSize], ImageBlock& block,
                     DWORD& size, ImageTaken& taken);

// The whole file in `block`, its stamp while it was read (no writer can
// open it meanwhile) and the hash of the block, read in pieces through
// `reads`. False as LoadUpdateImage, checks aside, and when `letGo` is set
// before a piece: the file is then closed at once.
bool ReadWholeFile(const char* path, ImageBlock& block, DWORD& size, ImageTaken& taken,
                   FileReads& reads = FileReads::Real(), const std::atomic<bool>* letGo = nullptr);
// `image` is the file whose header passed: marked, its send flag set and its
// first kHeaderCheckSize bytes those of `checked`.
bool IsCheckedImage(const BYTE* image, DWORD size, const BYTE (&checked)[kHeaderCheckSize]);
