// The one maker of update files: a file it writes a block at a time (the
// bench's and the demo's) holds exactly the image it makes in memory (the
// tests'), whatever the payload's size against its blocks.
#include "harness/session/UpdateImages.h"

#include <gtest/gtest.h>

#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"

namespace {
constexpr size_t kMiB = 1024 * 1024;
constexpr unsigned kSeed = 7;

class UpdateImageFile : public ::testing::TestWithParam<size_t> {};

TEST_P(UpdateImageFile, HoldsTheImageMadeInMemory) {
  const size_t payload = GetParam();
  TempFolder folder;
  const std::string path = folder / "image.qv9";
  ASSERT_TRUE(WriteImageFile(path, payload, kSeed));
  EXPECT_TRUE(ReadBytes(path) == MakeImage(payload, kSeed));
}

// No payload, the smallest, and one over several blocks ending inside one.
INSTANTIATE_TEST_SUITE_P(Payloads, UpdateImageFile,
                         ::testing::Values(size_t{0}, size_t{4}, 2 * kMiB + 5));
}  // namespace
