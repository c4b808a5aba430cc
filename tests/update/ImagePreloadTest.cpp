// The image read ahead: handed over only when it is the file its stage
// checked, unchanged since the read; a wait for it gives way to a close. An
// image is read in pieces that a share which refuses large reads takes, and
// a read that is let go leaves its file free at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

Bytes BlockBytes(const ImageBlock& block, DWORD size) {
  const BYTE* bytes = block.Data();
  return Bytes(bytes, bytes + size);
}

class ReadAhead : public testing::Test {
 protected:
  // Reads `written` ahead, lets `between` change the file, then takes it
  // against the header check of `checked`.
  bool ReadChangeAndTake(const Bytes& written, const std::function<void()>& between,
                         const Bytes& checked) {
    EXPECT_TRUE(WriteBytes(path, written));
    preload.Start(path.c_str(), block);
    EXPECT_TRUE(preload.Finish(path.c_str(), pump, noStop));
    between();
    BYTE header[kHeaderCheckSize];
    HeaderOf(checked, header);
    return preload.Take(path.c_str(), block, header, size, taken);
  }

  TempFolder folder;
  const std::string path = folder / "firmware.qv9";
  NoKeys keys;
  MessagePump pump{keys};
  const bool noStop = false;
  ImageBlock block;
  ImagePreload preload;
  DWORD size = 0;
  ImageTaken taken;
};

const Bytes kImage = MakeImage(kPayload, 7);

TEST_F(ReadAhead, HandsOverTheUnchangedFileWhole) {
  ASSERT_TRUE(ReadChangeAndTake(
      kImage, [] {}, kImage));
  EXPECT_EQ(BlockBytes(block, size), kImage);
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
  EXPECT_FALSE(preload.Take(path.c_str(), block, header, size, taken));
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
  // No size handed over either.
  EXPECT_EQ(size, 0u);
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
  preload.Start(path.c_str(), block);
  BYTE header[kHeaderCheckSize];
  HeaderOf(kImage, header);
  const std::string other = folder / "other.qv9";
  EXPECT_TRUE(preload.Finish(other.c_str(), pump, noStop));
  EXPECT_FALSE(preload.Take(other.c_str(), block, header, size, taken));
}

TEST_F(ReadAhead, AStopEndsTheWaitAndLetsTheReadGo) {
  ASSERT_TRUE(WriteBytes(path, kImage));
  preload.Start(path.c_str(), block);
  const bool stop = true;
  EXPECT_FALSE(preload.Finish(path.c_str(), pump, stop));
  BYTE header[kHeaderCheckSize];
  HeaderOf(kImage, header);
  EXPECT_FALSE(preload.Take(path.c_str(), block, header, size, taken));
}

// A network share that refuses a single read larger than a piece, as some
// refuse reads of tens of MiB; it notes the largest read it was asked for.
class RefusingShare final : public FileReads {
 public:
  BOOL Read(HANDLE file, void* buffer, DWORD length, DWORD* got) override {
    largest = (std::max)(largest.load(), length);
    if (length > kReadPieceBytes) {
      ::SetLastError(ERROR_NO_SYSTEM_RESOURCES);
      return FALSE;
    }
    return FileReads::Read(file, buffer, length, got);
  }
  std::atomic<DWORD> largest{0};
};

// A slow share: each read takes a while, so that a read ahead is still
// under way when the run lets it go.
class SlowShare final : public FileReads {
 public:
  BOOL Read(HANDLE file, void* buffer, DWORD length, DWORD* got) override {
    ::Sleep(kPieceMs);
    return FileReads::Read(file, buffer, length, got);
  }
  static constexpr DWORD kPieceMs = 150;
};

class ImageFromAShare : public testing::TestWithParam<DWORD> {
 protected:
  TempFolder folder;
  const std::string path = folder / "firmware.qv9";
  RefusingShare share;
};

TEST_P(ImageFromAShare, IsReadWholeInPiecesTheShareTakes) {
  const Bytes written = MakeImage(GetParam() - kImageHeaderSize, 3);
  ASSERT_TRUE(WriteBytes(path, written));
  ImageBlock block;
  DWORD size = 0;
  ImageTaken taken;
  ASSERT_TRUE(ReadWholeFile(path.c_str(), block, size, taken, share));
  EXPECT_EQ(BlockBytes(block, size), written);
  EXPECT_EQ(taken.stamp.size, written.size());
  EXPECT_LE(share.largest.load(), kReadPieceBytes);
}

// The smallest file; one piece exactly; one byte past it; several pieces
// and a part.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageFromAShare,
                         testing::Values(kHeaderCheckSize, kReadPieceBytes, kReadPieceBytes + 1,
                                         2 * kReadPieceBytes + 4321));

TEST(ImageReadAhead, ALetGoReadLeavesItsFileFreeForTheNextCheckAtOnce) {
  TempFolder folder;
  const std::string path = folder / "firmware.qv9";
  const Bytes written = MakeImage(3 * kReadPieceBytes, 5);
  ASSERT_TRUE(WriteBytes(path, written));
  SlowShare share;
  ImageBlock block;
  {
    ImagePreload preload(share);
    preload.Start(path.c_str(), block);
    // Inside the first piece.
    ::Sleep(SlowShare::kPieceMs / 3);
    preload.Abandon();
    // A next run that starts at once opens the file without sharing.
    BYTE header[kHeaderCheckSize];
    EXPECT_EQ(CheckUpdateHeader(path.c_str(), header), HeaderCheck::kReadable);
    // The same holds for a read let go as the preload ends.
    preload.Start(path.c_str(), block);
    ::Sleep(SlowShare::kPieceMs / 3);
  }
  BYTE header[kHeaderCheckSize];
  EXPECT_EQ(CheckUpdateHeader(path.c_str(), header), HeaderCheck::kReadable);
}

// A warm block keeps its pages for every image that fits and grows for one
// that does not.
TEST(WarmImageBlock, IsKeptForImagesThatFitAndGrowsForOnesThatDoNot) {
  constexpr DWORD kMiB = 1024 * 1024;
  ImageBlock block;
  BYTE* first = block.Reserve(3 * kMiB);
  ASSERT_NE(first, nullptr);
  std::memset(first, 0xA5, 3 * kMiB);
  EXPECT_EQ(block.Reserve(3 * kMiB - 100), first);
  EXPECT_EQ(block.Reserve(kHeaderCheckSize), first);
  EXPECT_EQ(block.Reserve(3 * kMiB), first);
  BYTE* larger = block.Reserve(5 * kMiB);
  ASSERT_NE(larger, nullptr);
  EXPECT_GE(block.Capacity(), 5 * kMiB);
  std::memset(larger, 0x5A, 5 * kMiB);
  block.Release();
  EXPECT_EQ(block.Data(), nullptr);
  EXPECT_EQ(block.Capacity(), 0u);
}

// A block the system may still read from is neither freed nor handed out
// for the next image.
TEST(WarmImageBlock, OneLeftToTheSystemIsNeverHandedOutAgain) {
  ImageBlock block;
  BYTE* left = block.Reserve(kHeaderCheckSize);
  ASSERT_NE(left, nullptr);
  block.LeaveToSystem();
  BYTE* next = block.Reserve(kHeaderCheckSize);
  EXPECT_NE(next, left);
  EXPECT_NE(::HeapSize(::GetProcessHeap(), 0, left), static_cast<SIZE_T>(-1));
  ::HeapFree(::GetProcessHeap(), 0, left);
}

}  // namespace
