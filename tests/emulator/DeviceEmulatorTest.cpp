// The emulated device in normal operation: what it records, how it answers
// "!", and many handles at once.
#include <thread>

#include "harness/session/WireReference.h"
#include "tests/emulator/EmulatedDeviceTest.h"

namespace {
// Reads ask for 10 bytes, the length of the default reply.
constexpr DWORD kReplySize = 10;
constexpr size_t kChunk = wire::kChunkBytes;
constexpr size_t kStartCommand = wire::kStartCommandBytes;
// Longer than one read of the device: must still be one write.
constexpr size_t kLongWrite = 100 * 1024;

using Capture = EmulatedDeviceTest;
using Reply = EmulatedDeviceTest;
using Handles = EmulatedDeviceTest;

TEST_F(Capture, RecordsEachWriteByteForByte) {
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  ASSERT_TRUE(pipe);
  // The "!" goes first through PlainWrite, as the identification request does; the rest are
  // overlapped and range from one byte to kLongWrite.
  std::vector<std::vector<unsigned char>> sent = {BytesOf("!"),       Pattern(kStartCommand, 1),
                                                  Pattern(kChunk, 2), Pattern(1, 3),
                                                  Pattern(kChunk, 4), Pattern(kLongWrite, 5)};
  EXPECT_TRUE(PlainWrite(pipe.get(), sent[0]));
  for (size_t index = 1; index < sent.size(); ++index) {
    // One transfer per iteration, so a write still pending when its iteration ends is cancelled by
    // the destructor.
    HostTransfer write;
    // Each completes once the device has read it.
    EXPECT_TRUE(write.Write(pipe.get(), sent[index]) || write.Wait(kWaitMs)) << index;
  }
  ASSERT_TRUE(device->WaitForWriteCount(sent.size(), kWaitMs));
  EXPECT_EQ(device->Writes(), sent);
  std::vector<size_t> sizes = {1, kStartCommand, kChunk, 1, kChunk, kLongWrite};
  // Each host write becomes one record of its own size, kLongWrite included.
  EXPECT_EQ(device->WriteSizes(), sizes);
  std::vector<unsigned char> all;
  for (const auto& write : sent) all.insert(all.end(), write.begin(), write.end());
  EXPECT_EQ(device->Bytes(), all);
  EXPECT_EQ(device->TotalBytes(), all.size());
}

TEST_F(Capture, ChunksWrittenBackToBackCompleteAtOnceWithTheLargeBuffer) {
  config.pipeBufferBytes = DeviceEmulatorConfig::kLargeBufferBytes;
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  constexpr int kChunks = 64;
  for (int index = 0; index < kChunks; ++index) {
    HostTransfer write;
    // With the large buffer every write must complete at the issue, so Write alone is asserted and
    // no transfer is left pending.
    ASSERT_TRUE(write.Write(pipe.get(), Pattern(kChunk, index))) << index;
  }
  EXPECT_TRUE(device->WaitForTotalBytes(kChunks * kChunk, kWaitMs));
}

struct ReplyCase {
  const char* name;
  std::vector<unsigned char> configured;
  std::vector<unsigned char> expected;
};

class ReplyCases : public EmulatedDeviceTest, public ::testing::WithParamInterface<ReplyCase> {};

// PIPE01 is opened only after the request is recorded, so the reply must wait for a reader rather
// than go to a handle that was already open.
TEST_P(ReplyCases, AnswersTheRequestOnPipe01OpenedAfterIt) {
  config.reply = GetParam().configured;
  StartDevice();
  UniqueHandle out = OpenPipe("PIPE00");
  EXPECT_TRUE(PlainWrite(out.get(), BytesOf("!")));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  UniqueHandle in = OpenPipe("PIPE01");
  ASSERT_TRUE(in);
  HostTransfer read;
  ASSERT_TRUE(read.Read(in.get(), kReplySize) || read.Wait(kWaitMs));
  // received() keeps only the bytes actually read, so the one-byte Short reply compares equal to
  // "T".
  EXPECT_EQ(read.received(), GetParam().expected);
  EXPECT_TRUE(device->WaitForRepliesTaken(1, kWaitMs));
}

// Each case's name becomes the test's suffix; AnyTenBytes and OtherFirstByte expect back exactly
// the bytes configured.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyCases,
    ::testing::Values(ReplyCase{"Default", DeviceEmulatorConfig::DefaultReply(),
                                BytesOf("TQUELVO-01")},
                      ReplyCase{"AnyTenBytes", Pattern(kReplySize, 'T'), Pattern(kReplySize, 'T')},
                      ReplyCase{"Short", BytesOf("T"), BytesOf("T")},
                      ReplyCase{"OtherFirstByte", BytesOf("tQUELVO-01"), BytesOf("tQUELVO-01")}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST_F(Reply, IsKeptUntilTheHostReadsIt) {
  StartDevice();
  UniqueHandle in = OpenPipe("PIPE01");
  UniqueHandle out = OpenPipe("PIPE00");
  EXPECT_TRUE(PlainWrite(out.get(), BytesOf("!")));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  // A handle closed without reading does not take the reply with it.
  in.reset();
  UniqueHandle later = OpenPipe("PIPE01");
  HostTransfer read;
  ASSERT_TRUE(read.Read(later.get(), kReplySize) || read.Wait(kWaitMs));
  EXPECT_EQ(read.received(), DeviceEmulatorConfig::DefaultReply());
  // The device learns that its reply went a moment after the host has it.
  EXPECT_TRUE(device->WaitForRepliesTaken(1, kWaitMs));
  // Exactly one, although a second handle read the reply after the first was closed.
  EXPECT_EQ(device->RepliesTaken(), 1u);
}

struct SilenceCase {
  const char* name;
  std::vector<unsigned char> configured;
  std::vector<unsigned char> request;
};

class SilenceCases : public EmulatedDeviceTest,
                     public ::testing::WithParamInterface<SilenceCase> {};

// The read must pend at the issue, still be incomplete after kPendingCheckMs and end aborted when
// cancelled, because the device never answers.
TEST_P(SilenceCases, LeavesTheHostsReadPending) {
  config.reply = GetParam().configured;
  StartDevice();
  UniqueHandle out = OpenPipe("PIPE00");
  UniqueHandle in = OpenPipe("PIPE01");
  EXPECT_TRUE(PlainWrite(out.get(), GetParam().request));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  HostTransfer read;
  EXPECT_FALSE(read.Read(in.get(), kReplySize));
  EXPECT_TRUE(read.pending());
  ::Sleep(kPendingCheckMs);
  EXPECT_FALSE(read.Poll());
  EXPECT_EQ(read.error(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
  EXPECT_FALSE(read.Cancel());
  EXPECT_EQ(read.error(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
}

INSTANTIATE_TEST_SUITE_P(
    Silence, SilenceCases,
    ::testing::Values(SilenceCase{"NoReplyConfigured", {}, BytesOf("!")},
                      SilenceCase{"RequestNotAlone", DeviceEmulatorConfig::DefaultReply(),
                                  BytesOf("!!")}),
    [](const ::testing::TestParamInfo<SilenceCase>& info) { return info.param.name; });

TEST_F(Handles, ManyAtOnceWhileProbingTheDevice) {
  StartDevice();
  constexpr int kEach = 3;
  std::vector<UniqueHandle> outs, ins;
  for (int index = 0; index < kEach; ++index) {
    outs.emplace_back(library.OpenFile("PIPE00"));
    ins.emplace_back(library.OpenFile("PIPE01"));
    ASSERT_TRUE(outs.back() && ins.back());
  }
  // A worker writes while the device is opened and closed over and over.
  constexpr int kWrites = 200;
  // Each PIPE00 open in turn, closed when done: the device serves them in
  // the order they were made.
  std::thread writer([&] {
    for (int index = 0; index < kWrites; ++index) {
      // Integer division spreads 200 writes over 3 handles: indices 0 to 66 use outs[0], 67 to 133
      // use outs[1], 134 to 199 use outs[2].
      const int open = index * kEach / kWrites;
      HostTransfer write;
      EXPECT_TRUE(write.Write(outs[open].get(), Pattern(kChunk, index)) || write.Wait(kWaitMs));
      // A handle closes after its last write. At index 66, (67*3)/200 is 1, so outs[0] is reset
      // and the device can serve outs[1].
      if ((index + 1) * kEach / kWrites != open) outs[open].reset();
    }
  });
  constexpr unsigned kProbes = 50;
  // The probes run on this thread while the writer is still writing.
  for (unsigned probe = 0; probe < kProbes; ++probe) EXPECT_TRUE(OpenDev()) << probe;
  writer.join();
  EXPECT_TRUE(device->WaitForTotalBytes(kWrites * kChunk, kWaitMs));
  EXPECT_EQ(device->WriteCount(), static_cast<size_t>(kWrites));
  EXPECT_TRUE(device->WaitForOpenCount(DevicePipe::kPresence, kProbes, kWaitMs));
  // Every probe is counted, and the writes above still all arrived.
  EXPECT_EQ(device->OpenCount(DevicePipe::kPresence), kProbes);
  EXPECT_TRUE(device->WaitForOpenCount(DevicePipe::kIn, kEach, kWaitMs));
  EXPECT_EQ(device->OpenCount(DevicePipe::kOut), static_cast<unsigned>(kEach));
  EXPECT_EQ(device->OpenCount(DevicePipe::kIn), static_cast<unsigned>(kEach));
  // The writer has already reset every PIPE00 handle, so this only empties the vector.
  outs.clear();
  // Closed PIPE00 and probe handles drop to zero connections, while the three PIPE01 handles,
  // still held, stay connected.
  EXPECT_TRUE(device->WaitForConnectedCount(DevicePipe::kOut, 0, kWaitMs));
  EXPECT_TRUE(device->WaitForConnectedCount(DevicePipe::kPresence, 0, kWaitMs));
  EXPECT_EQ(device->ConnectedCount(DevicePipe::kIn), static_cast<unsigned>(kEach));
}

// A later open of PIPE00 is served only once every earlier one has ended,
// even where the pipe's buffer takes its writes at once: two stages' images
// never interleave at the device.
TEST_F(Handles, PipeOutOpensTakeTurnsInTheOrderTheyWereMade) {
  config.pipeBufferBytes = DeviceEmulatorConfig::kLargeBufferBytes;
  StartDevice();
  UniqueHandle first = OpenPipe("PIPE00");
  UniqueHandle second = OpenPipe("PIPE00");
  ASSERT_TRUE(first && second);
  HostTransfer later;
  // The second open's write is issued first and may complete into the large buffer, yet the device
  // must not read it yet.
  EXPECT_TRUE(later.Write(second.get(), Pattern(kChunk, 2)) || later.Wait(kWaitMs));
  HostTransfer earlier;
  EXPECT_TRUE(earlier.Write(first.get(), Pattern(kChunk, 1)) || earlier.Wait(kWaitMs));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  ::Sleep(kPendingCheckMs);
  // Still one after kPendingCheckMs: only the first open's chunk was taken.
  EXPECT_EQ(device->WriteCount(), 1u);

  // Ending the first open lets the device serve the second, so the record holds seed 1 and then
  // seed 2.
  first.reset();
  ASSERT_TRUE(device->WaitForWriteCount(2, kWaitMs));
  const std::vector<std::vector<unsigned char>> inOrder = {Pattern(kChunk, 1), Pattern(kChunk, 2)};
  EXPECT_EQ(device->Writes(), inOrder);
}
}  // namespace
