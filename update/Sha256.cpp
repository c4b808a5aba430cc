/*
 * Hashes a buffer or a file with CNG's SHA-256. The constructor opens the algorithm provider once,
 * and each call makes a fresh hash object from it with BeginHash. The data goes in pieces of at
 * most kReadChunkBytes, and FinishHash turns the 32-byte digest into 64 lower-case hex digits. If
 * the provider did not open, every call fails.
 */
#include "update/Sha256.h"

// windows.h must come first.
#include <bcrypt.h>

#include <vector>

#include "files/Utf8Path.h"

namespace {
constexpr ULONG kDigestBytes = 32;
// Big enough to keep the reads few, small enough for any stack of calls.
constexpr DWORD kReadChunkBytes = 256 * 1024;
constexpr char kHexDigits[] = "0123456789abcdef";

// NTSTATUS success and information values are non-negative; error values have the high bit set.
bool Succeeded(NTSTATUS status) { return status >= 0; }

struct HashTraits {
  using Type = BCRYPT_HASH_HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Release(Type h) { ::BCryptDestroyHash(h); }
};
using UniqueHash = UniqueResource<HashTraits>;

UniqueHash BeginHash(void* algorithm) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  // The provider keeps the hash object itself (no buffer of ours).
  if (!algorithm || !Succeeded(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
    return UniqueHash();
  }
  return UniqueHash(hash);
}

// High nibble first: a digest byte of 0xA5 becomes "a5". On failure `hex` is left as the caller
// had it.
bool FinishHash(const UniqueHash& hash, std::string& hex) {
  UCHAR digest[kDigestBytes];
  if (!Succeeded(::BCryptFinishHash(hash.get(), digest, kDigestBytes, 0))) return false;
  hex.clear();
  for (UCHAR byte : digest) {
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0x0F];
  }
  return true;
}
}  // namespace

void AlgorithmTraits::Release(Type h) { ::BCryptCloseAlgorithmProvider(h, 0); }

Sha256::Sha256() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (Succeeded(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
    m_algorithm.reset(algorithm);
  }
}

bool Sha256::OfBytes(const void* bytes, size_t size, std::string& hex) const {
  hex.clear();
  UniqueHash hash = BeginHash(m_algorithm.get());
  if (!hash) return false;
  // BCryptHashData takes a non-const pointer but only reads the bytes.
  auto* cursor = static_cast<PUCHAR>(const_cast<void*>(bytes));
  while (size > 0) {
    // Pieces that fit a ULONG: 600 KiB goes in as 256, 256 and 88 KiB.
    const ULONG part = size > kReadChunkBytes ? kReadChunkBytes : static_cast<ULONG>(size);
    if (!Succeeded(::BCryptHashData(hash.get(), cursor, part, 0))) return false;
    cursor += part;
    size -= part;
  }
  return FinishHash(hash, hex);
}

bool Sha256::OfFile(const char* path, std::string& hex, const std::atomic<bool>* letGo) const {
  hex.clear();
  UniqueHandle file(CreateFileUtf8(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN));
  UniqueHash hash = BeginHash(m_algorithm.get());
  if (!file || !hash) return false;
  std::vector<UCHAR> buffer(kReadChunkBytes);
  for (;;) {
    // Checked before every read, so a set flag stops the hash within one piece.
    if (letGo && letGo->load(std::memory_order_acquire)) return false;
    DWORD read = 0;
    if (!::ReadFile(file.get(), buffer.data(), kReadChunkBytes, &read, nullptr)) return false;
    // ReadFile reports the end of the file as success with zero bytes read.
    if (read == 0) break;
    if (!Succeeded(::BCryptHashData(hash.get(), buffer.data(), read, 0))) return false;
  }
  return FinishHash(hash, hex);
}
