// SHA-256 through the system's cryptography, against the standard's own
// test vectors, and a file hashed as its bytes are.
#include "update/Sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"

namespace {

TEST(Sha256Test, GivesTheKnownDigests) {
  Sha256 sha256;
  // Each check below relies on the hash being usable, so the test stops here when it is not rather
  // than failing every vector.
  ASSERT_TRUE(sha256.Usable());
  struct Vector {
    std::string bytes;
    const char* digest;
  };
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // Longer than one of the hash's reads.
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    std::string hex;
    // The empty vector passes a size of zero, so a zero-length input must still give its digest.
    ASSERT_TRUE(sha256.OfBytes(v.bytes.data(), v.bytes.size(), hex));
    EXPECT_EQ(hex, v.digest) << v.bytes.size() << " bytes";
    // A digest's hex form has the same length whatever the input's length, the empty input
    // included.
    EXPECT_EQ(hex.size(), kSha256HexDigits);
  }
}

TEST(Sha256Test, HashesAFileWholeAndFailsOnAMissingOne) {
  TempFolder folder;
  Sha256 sha256;
  // That is 786439 bytes, three times 256 KiB and 7 more, so the length is not a multiple of 256
  // KiB.
  const std::string bytes(3 * 256 * 1024 + 7, 'a');
  ASSERT_TRUE(WriteText(folder / "image.qv9", bytes));
  std::string ofFile;
  std::string ofBytes;
  ASSERT_TRUE(sha256.OfFile((folder / "image.qv9").c_str(), ofFile));
  ASSERT_TRUE(sha256.OfBytes(bytes.data(), bytes.size(), ofBytes));
  EXPECT_EQ(ofFile, ofBytes);
  // ofFile still holds the digest from above, so the next check shows that a failed OfFile empties
  // it.
  EXPECT_FALSE(sha256.OfFile((folder / "missing.qv9").c_str(), ofFile));
  EXPECT_TRUE(ofFile.empty());
}

}  // namespace
