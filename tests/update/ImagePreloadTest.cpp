// The image read ahead: handed over only when it is the file its stage
// checked, unchanged since the read; a wait for it gives way to a close.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "harness/session/UpdateImages.h"
#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"
#include "update/ImagePreload.h"
#include "update/Sha256.h"

namespace {
class NoKeys final : public MessagePump::Keys {
 public:
  bool HandleDialogMessage(MSG&) override { return false; }
};

constexpr size_t kPayload = 5000;

// The header check of `image`, as the stage makes it.
void HeaderOf(const Bytes& image, BYTE (&header)[kHeaderCheckSize]) {
  std::memcpy(header, image.data(), kHeaderCheckSize);
}

Bytes BlockBytes(const UniqueHeapBlock& image, DWORD size) {
  const BYTE* bytes = static_cast<const BYTE*>(image.get());
  return Bytes(bytes, bytes + size);
}

class ReadAhead : public testing::Test {
 protected:
  // Reads `written` ahead, lets `between` change the file, then takes it
  // against the header check of `checked`.
  bool ReadChangeAndTake(const Bytes& written, const std::function<void()>& between,
                         const Bytes& checked) {
    EXPECT_TRUE(WriteBytes(path, written));
    preload.Start(path.c_str());
    EXPECT_TRUE(preload.Finish(path.c_str(), pump, noStop));
    between();
    BYTE header[kHeaderCheckSize];
    HeaderOf(checked, header);
    return preload.Take(path.c_str(), header, image, size, taken);
  }

  TempFolder folder;
  const std::string path = folder / "firmware.qv9";
  NoKeys keys;
  MessagePump pump{keys};
  const bool noStop = false;
  ImagePreload preload;
  UniqueHeapBlock image;
  DWORD size = 0;
  ImageTaken taken;
};

const Bytes kImage = MakeImage(kPayload, 7);

TEST_F(ReadAhead, HandsOverTheUnchangedFileWhole) {
  ASSERT_TRUE(ReadChangeAndTake(
      kImage, [] {}, kImage));
  EXPECT_EQ(BlockBytes(image, size), kImage);
  // With the file's stamp as it was read, and the hash of the block handed
  // over, which the run's report names.
  FileStamp now;
  ASSERT_TRUE(StampOfFile(path.c_str(), now));
  EXPECT_TRUE(SameStamp(taken.stamp, now));
  EXPECT_EQ(taken.stamp.size, kImage.size());
  std::string expected;
  ASSERT_TRUE(Sha256().OfBytes(kImage.data(), kImage.size(), expected));
  EXPECT_EQ(taken.sha256, expected);
  // Taken once: nothing is read ahead afterwards.
  BYTE header[kHeaderCheckSize];
  HeaderOf(kImage, header);
  EXPECT_FALSE(preload.Take(path.c_str(), header, image, size, taken));
}

struct ChangeCase {
  const char* name;
  Bytes rewritten;  // empty: the file is removed
};

class ChangedAfterTheRead : public ReadAhead, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedAfterTheRead, IsNotHandedOver) {
  const ChangeCase& c = GetParam();
  const bool taken = ReadChangeAndTake(
      kImage,
      [&] {
        // A later write time, whatever the file system's resolution.
        ::Sleep(20);
        if (c.rewritten.empty()) {
          ::DeleteFileA(path.c_str());
        } else {
          WriteBytes(path, c.rewritten);
        }
      },
      c.rewritten.empty() ? kImage : c.rewritten);
  EXPECT_FALSE(taken);
  EXPECT_FALSE(image);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedAfterTheRead,
                         testing::Values(ChangeCase{"Removed", {}},
                                         ChangeCase{"LongerPayload", MakeImage(kPayload + 1, 7)},
                                         // Same size and header: only the write time tells.
                                         ChangeCase{"SameSizeOtherPayload",
                                                    [] {
                                                      Bytes other = kImage;
                                                      other.back() ^= 0xFF;
                                                      return other;
                                                    }()}),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ReadAhead, IsNotHandedOverForAnotherCheckOrAnotherFile) {
  EXPECT_FALSE(ReadChangeAndTake(
      kImage, [] {}, MakeImage(kPayload, 8)));
  EXPECT_FALSE(ReadChangeAndTake(
      kImage, [] {}, Marked(kImage, 'X')));
  ASSERT_TRUE(WriteBytes(path, kImage));
  preload.Start(path.c_str());
  BYTE header[kHeaderCheckSize];
  HeaderOf(kImage, header);
  const std::string other = folder / "other.qv9";
  EXPECT_TRUE(preload.Finish(other.c_str(), pump, noStop));
  EXPECT_FALSE(preload.Take(other.c_str(), header, image, size, taken));
}

TEST_F(ReadAhead, AStopEndsTheWaitAndLetsTheReadGo) {
  ASSERT_TRUE(WriteBytes(path, kImage));
  preload.Start(path.c_str());
  const bool stop = true;
  EXPECT_FALSE(preload.Finish(path.c_str(), pump, stop));
  BYTE header[kHeaderCheckSize];
  HeaderOf(kImage, header);
  EXPECT_FALSE(preload.Take(path.c_str(), header, image, size, taken));
}

}  // namespace
