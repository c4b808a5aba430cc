#pragma once
// SHA-256 of bytes and of whole files, computed by the system's cryptography
// (CNG), as hex text in lower case. One Sha256 keeps its algorithm provider
// open for all the hashes it makes.
#include <windows.h>

#include <atomic>
#include <string>

#include "base/UniqueResource.h"

// The 64 hex digits of a SHA-256.
constexpr size_t kSha256HexDigits = 64;

struct AlgorithmTraits {
  using Type = void*;  // BCRYPT_ALG_HANDLE
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Release(Type h);
};
using UniqueAlgorithm = UniqueResource<AlgorithmTraits>;

class Sha256 {
 public:
  Sha256();
  // The provider did not open: every hash fails.
  bool Usable() const { return m_algorithm.valid(); }

  // False when the system cannot hash; `hex` is then empty.
  bool OfBytes(const void* bytes, size_t size, std::string& hex) const;
  // The file read whole, in UTF-8 path form; false when it cannot be read,
  // and when `letGo` is set before a piece: the file is then closed at once.
  bool OfFile(const char* path, std::string& hex, const std::atomic<bool>* letGo = nullptr) const;

 private:
  UniqueAlgorithm m_algorithm;
};
