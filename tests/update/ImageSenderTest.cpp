// The image sender on its own, against an emulated device: what it shows on
// the dialog while it works, and what the device receives, also when the
// pipe calls report odd byte counts or the block holds no whole image.
#include "update/ImageSender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "device/PipeCalls.h"
#include "emulator/DeviceEmulator.h"
#include "framework/WorkerThread.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/WireReference.h"
#include "tests/update/ScopedSenderSetup.h"
#include "update/ImageBlock.h"
#include "update/SenderView.h"
#include "update/SharedState.h"
#include "update/UpdateFile.h"

namespace {
constexpr DWORD kSenderLimitMs = 60000;
constexpr DWORD kChunkBytes = static_cast<DWORD>(wire::kChunkBytes);
constexpr unsigned kImageSeed = 3;
// How long the device is watched for a write that must not come.
constexpr DWORD kQuietMs = 300;

// Records what the sender shows; read only once the sender has ended.
class RecordingView : public SenderView {
 public:
  void DisableUpdateButton() override { ++disabled; }
  void ShowProgress(int position) override { positions.push_back(position); }
  void ShowImageSent() override { ++imagesSent; }

  int disabled = 0;
  std::vector<int> positions;
  int imagesSent = 0;
};

// The positions the bar goes through when it is moved after every chunk,
// each shown once: a unit per hundredth of the payload (at least a byte),
// never past the bar's end, and the end once the last chunk is out.
std::vector<int> DistinctChunkPositions(DWORD payload) {
  const int full = static_cast<int>(kProgressUnits);
  DWORD step = payload / kProgressUnits;
  if (step == 0) step = 1;
  std::vector<int> positions;
  for (DWORD sent = 0; sent < payload;) {
    sent += payload - sent < kChunkBytes ? payload - sent : kChunkBytes;
    int position = sent == payload ? full : static_cast<int>(sent / step);
    if (position > full) position = full;
    if (positions.empty() || positions.back() != position) positions.push_back(position);
  }
  return positions;
}

class SenderWithDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    config.name = UniqueDeviceName("SenderTest");
    device = std::make_unique<DeviceEmulator>(config);
    ASSERT_TRUE(device->Start());
  }

  // Hands the image and a fresh "PIPE00" to a sender, as the update run does,
  // and waits for the sender to end.
  void Send(const Bytes& image) {
    HANDLE pipe = ::CreateFileA(DevicePipePath(config.name, DevicePipe::kOut).c_str(),
                                GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    ASSERT_NE(block.Reserve(static_cast<DWORD>(image.size())), nullptr);
    if (!image.empty()) std::memcpy(block.Data(), image.data(), image.size());
    // The sender reads the block, which stays the test's, and owns the pipe
    // from its start.
    g_pImage = block.Data();
    g_nImageSize = static_cast<DWORD>(image.size());
    g_nImageSent = 0;
    g_hPipeOut = pipe;
    g_bStageFailed = 0;
    UniqueHandle sender = AfxBeginThread(ImageSendThread, static_cast<SenderView*>(&view));
    ASSERT_TRUE(sender);
    ASSERT_EQ(::WaitForSingleObject(sender.get(), kSenderLimitMs), WAIT_OBJECT_0);
    // As the run does with a block the system may still read.
    if (g_bImageLeftInUse.load()) block.LeaveToSystem();
  }

  ImageBlock block;
  DeviceEmulatorConfig config;
  std::unique_ptr<DeviceEmulator> device;
  RecordingView view;
};

class ImageSenderTest : public SenderWithDevice, public ::testing::WithParamInterface<DWORD> {};

TEST_P(ImageSenderTest, MovesTheBarForwardToItsFullEndAndSendsEveryByte) {
  const DWORD payload = GetParam();
  const Bytes image = MakeImage(payload, kImageSeed);
  Send(image);

  EXPECT_EQ(g_bStageDone.load(), 1);
  EXPECT_EQ(g_bStageFailed.load(), 0);
  EXPECT_EQ(view.disabled, 1);
  // Positions the chunks pass through, in order, each at most once (a
  // position may be left out within a frame), ending on the full bar.
  const std::vector<int> passed = DistinctChunkPositions(payload);
  ASSERT_FALSE(view.positions.empty());
  EXPECT_TRUE(
      std::includes(passed.begin(), passed.end(), view.positions.begin(), view.positions.end()));
  EXPECT_EQ(std::adjacent_find(view.positions.begin(), view.positions.end()), view.positions.end());
  EXPECT_EQ(view.positions.back(), static_cast<int>(kProgressUnits));
  EXPECT_EQ(view.imagesSent, 1);

  const Bytes wire = wire::OnTheWire(image);
  ASSERT_TRUE(device->WaitForTotalBytes(wire.size(), kSenderLimitMs));
  EXPECT_EQ(device->Bytes(), wire);
}

// A payload under a hundred bytes (step 1); ones whose step leaves a
// remainder past the bar's end (150: step 1; 250: step 2; 8492: step 84,
// 101 units); a chunk and a byte; several chunks per position, where the
// first positions are 0.
INSTANTIATE_TEST_SUITE_P(Payloads, ImageSenderTest,
                         ::testing::Values(4u, 150u, 250u, 8492u, kChunkBytes + 1,
                                           3 * kChunkBytes + 1, 1000u * kChunkBytes + 123));

// The real calls, but a completed write reports another byte count, as a
// device library or driver might.
class MisreportingCalls : public PipeCalls {
 public:
  explicit MisreportingCalls(DWORD (*reported)(DWORD length)) : m_reported(reported) {}

  DWORD Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length, DWORD* bytes,
              OVERLAPPED* record) override {
    m_length = length;
    const DWORD error = PipeCalls::Issue(pipe, direction, buffer, length, bytes, record);
    if (error == ERROR_SUCCESS) *bytes = m_reported(length);
    return error;
  }
  DWORD Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override {
    const DWORD state = PipeCalls::Poll(pipe, record, bytes);
    if (state == ERROR_SUCCESS) *bytes = m_reported(m_length);
    return state;
  }
  DWORD QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override {
    const DWORD error = PipeCalls::QueryEnd(pipe, record, bytes);
    if (error == ERROR_SUCCESS) *bytes = m_reported(m_length);
    return error;
  }

 private:
  DWORD (*m_reported)(DWORD length);
  DWORD m_length = 0;
};

struct CountCase {
  const char* name;
  DWORD (*reported)(DWORD length);
};

class MisreportedCounts : public SenderWithDevice,
                          public ::testing::WithParamInterface<CountCase> {};

TEST_P(MisreportedCounts, StillSendEachWriteOnce) {
  MisreportingCalls calls(GetParam().reported);
  ScopedSenderSetup setup({&calls, g_senderSetup.chunkGiveUpMs});
  const Bytes image = MakeImage(3 * kChunkBytes + 1, kImageSeed);
  Send(image);

  EXPECT_EQ(g_bStageDone.load(), 1);
  EXPECT_EQ(g_bStageFailed.load(), 0);
  const Bytes wire = wire::OnTheWire(image);
  ASSERT_TRUE(device->WaitForTotalBytes(wire.size(), kSenderLimitMs));
  EXPECT_FALSE(device->WaitForTotalBytes(wire.size() + 1, kQuietMs));
  EXPECT_EQ(device->Bytes(), wire);
  EXPECT_EQ(device->WriteSizes(), wire::WriteSizes(image));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, MisreportedCounts,
    ::testing::Values(CountCase{"Nothing", [](DWORD) { return DWORD{0}; }},
                      CountCase{"OneByteShort", [](DWORD length) { return length - 1; }},
                      CountCase{"Half", [](DWORD length) { return length / 2; }},
                      CountCase{"MoreThanWritten", [](DWORD length) { return length + 1; }}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The real calls, but the first issues of the start command are refused at
// once with `error`, as a driver may refuse a write it cannot take yet.
class RefusingCalls : public PipeCalls {
 public:
  RefusingCalls(DWORD error, int refusals) : m_error(error), m_refusals(refusals) {}

  DWORD Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length, DWORD* bytes,
              OVERLAPPED* record) override {
    ++issues;
    if (refused < m_refusals) {
      ++refused;
      return m_error;
    }
    return PipeCalls::Issue(pipe, direction, buffer, length, bytes, record);
  }

  int issues = 0;
  int refused = 0;

 private:
  DWORD m_error;
  int m_refusals;
};

struct RefusalCase {
  const char* name;
  DWORD error;
  int refusals;
  bool sent;  // the image reached the device
  int issuesOfTheStartCommand;
};

class RefusedStartCommand : public SenderWithDevice,
                            public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedStartCommand, IsWrittenAgainUnlessThePipeIsGone) {
  const RefusalCase& c = GetParam();
  RefusingCalls calls(c.error, c.refusals);
  ScopedSenderSetup setup({&calls, g_senderSetup.chunkGiveUpMs});
  const Bytes image = MakeImage(4, kImageSeed);
  Send(image);

  EXPECT_EQ(g_bStageDone.load(), c.sent ? 1 : 0);
  EXPECT_EQ(g_bStageFailed.load(), c.sent ? 0 : 1);
  EXPECT_EQ(calls.issues - (c.sent ? 1 : 0), c.issuesOfTheStartCommand);
  if (c.sent) {
    // Nothing of a refused write reached the device: the command comes once.
    const Bytes wire = wire::OnTheWire(image);
    ASSERT_TRUE(device->WaitForTotalBytes(wire.size(), kSenderLimitMs));
    EXPECT_EQ(device->Bytes(), wire);
  } else {
    EXPECT_FALSE(device->WaitForTotalBytes(1, kQuietMs));
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedStartCommand,
                         ::testing::Values(
                             // A passing refusal: written again until it goes out.
                             RefusalCase{"BusyTwice", ERROR_NOT_ENOUGH_QUOTA, 2, true, 3},
                             RefusalCase{"DeniedOnce", ERROR_ACCESS_DENIED, 1, true, 2},
                             // One that does not pass: a few tries, then the stage fails.
                             RefusalCase{"BusyForGood", ERROR_NOT_ENOUGH_QUOTA, 1000, false, 5},
                             // The pipe or the device is gone: the stage fails at once.
                             RefusalCase{"BrokenPipe", ERROR_BROKEN_PIPE, 1000, false, 1},
                             RefusalCase{"NotConnected", ERROR_PIPE_NOT_CONNECTED, 1000, false, 1},
                             RefusalCase{"InvalidHandle", ERROR_INVALID_HANDLE, 1000, false, 1}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.name);
                         });

// The real calls, but the start command is refused at its issue, as a busy
// driver refuses a write, until `refusingMs` have passed since its first try.
class RefusingForAWhileCalls : public PipeCalls {
 public:
  explicit RefusingForAWhileCalls(DWORD refusingMs) : m_refusingMs(refusingMs) {}

  DWORD Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length, DWORD* bytes,
              OVERLAPPED* record) override {
    const ULONGLONG now = ::GetTickCount64();
    if (m_firstTry == 0) m_firstTry = now;
    if (now - m_firstTry < m_refusingMs) {
      ++refused;
      return ERROR_NOT_ENOUGH_QUOTA;
    }
    return PipeCalls::Issue(pipe, direction, buffer, length, bytes, record);
  }

  int refused = 0;

 private:
  const DWORD m_refusingMs;
  ULONGLONG m_firstTry = 0;
};

// The tries of a refused start command are spread out: a driver that is busy
// for half a second still gets the command. Tries with no pause between them
// would all be refused within that time. Only the least time is assumed: a
// slow machine spreads the tries further.
TEST_F(SenderWithDevice, StartCommandRefusedForHalfASecondStillGoesOut) {
  constexpr DWORD kBusyMs = 500;
  RefusingForAWhileCalls calls(kBusyMs);
  ScopedSenderSetup setup({&calls, g_senderSetup.chunkGiveUpMs});
  const Bytes image = MakeImage(4, kImageSeed);
  Send(image);

  EXPECT_GE(calls.refused, 1);
  EXPECT_EQ(g_bStageFailed.load(), 0);
  ASSERT_EQ(g_bStageDone.load(), 1);
  const Bytes wire = wire::OnTheWire(image);
  ASSERT_TRUE(device->WaitForTotalBytes(wire.size(), kSenderLimitMs));
  EXPECT_EQ(device->Bytes(), wire);
}

// The real calls for the start command and the first two chunks, the first
// of which completes at its issue; the third chunk, in the first chunk's
// record, stays pending and then fails, as a write the device drops does.
// Every write after it stays pending (it never reaches the device) until it
// is cancelled.
class SecondUseOfARecordFailsCalls : public PipeCalls {
 public:
  DWORD Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length, DWORD* bytes,
              OVERLAPPED* record) override {
    ++m_issues;
    if (m_issues >= kFailingIssue) {
      m_pending.push_back(record);
      if (m_issues == kFailingIssue) m_failing = record;
      return ERROR_IO_PENDING;
    }
    const DWORD error = PipeCalls::Issue(pipe, direction, buffer, length, bytes, record);
    if (m_issues != kCompletedAtIssue || error != ERROR_IO_PENDING) return error;
    // Completed at its issue, whatever the pipe's buffer held.
    return ::GetOverlappedResult(pipe, record, bytes, TRUE) ? ERROR_SUCCESS : ::GetLastError();
  }
  bool AwaitCompletion(OVERLAPPED* record, DWORD milliseconds) override {
    if (!IsPending(record)) return PipeCalls::AwaitCompletion(record, milliseconds);
    ::Sleep(milliseconds);
    return false;
  }
  DWORD Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override {
    if (!IsPending(record)) return PipeCalls::Poll(pipe, record, bytes);
    if (record == m_failing && ++m_failingPolls > kPendingPolls) return ERROR_GEN_FAILURE;
    return ERROR_IO_INCOMPLETE;
  }
  DWORD QueryEnd(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override {
    if (!IsPending(record)) return PipeCalls::QueryEnd(pipe, record, bytes);
    return ERROR_OPERATION_ABORTED;
  }

  // The start command, then the payload's first chunk.
  static constexpr int kCompletedAtIssue = 2;
  // The payload's third chunk: the first chunk's record is free again by then.
  static constexpr int kFailingIssue = 4;

 private:
  static constexpr int kPendingPolls = 3;

  bool IsPending(const OVERLAPPED* record) const {
    return std::find(m_pending.begin(), m_pending.end(), record) != m_pending.end();
  }

  int m_issues = 0;
  int m_failingPolls = 0;
  std::vector<OVERLAPPED*> m_pending;
  const OVERLAPPED* m_failing = nullptr;
};

// A record is used again with the mark of its earlier write taken off: a
// write that completed at its issue says nothing of the next write in its
// record. That write failed, so the stage fails with the two chunks before
// it counted, and nothing after them is sent.
TEST_F(SenderWithDevice, WriteThatFailsInARecordWhoseLastWriteCompletedAtOnceFailsTheStage) {
  // Short, so that a sender which counted the failed write fails at the next
  // chunk's limit instead of waiting out the real one.
  constexpr DWORD kShortChunkLimitMs = 2000;
  SecondUseOfARecordFailsCalls calls;
  ScopedSenderSetup setup({&calls, kShortChunkLimitMs});
  const Bytes image = MakeImage(6 * kChunkBytes, kImageSeed);
  Send(image);

  constexpr size_t kChunksSent = 2;
  EXPECT_EQ(g_bStageDone.load(), 0);
  EXPECT_EQ(g_bStageFailed.load(), 1);
  EXPECT_EQ(view.imagesSent, 0);
  EXPECT_EQ(g_nImageSent.load(), kChunksSent * kChunkBytes);
  const Bytes wire = wire::OnTheWire(image);
  const size_t expected = wire::kStartCommandBytes + kChunksSent * kChunkBytes;
  ASSERT_TRUE(device->WaitForTotalBytes(expected, kSenderLimitMs));
  EXPECT_FALSE(device->WaitForTotalBytes(expected + 1, kQuietMs));
  EXPECT_EQ(device->Bytes(), Bytes(wire.begin(), wire.begin() + expected));
}

// The real calls, but one write of the payload fails at its issue, as a
// pipe that breaks between two writes does, while the write before it is
// still out.
class PayloadWriteGoneCalls : public PipeCalls {
 public:
  explicit PayloadWriteGoneCalls(int failingIssue) : m_failingIssue(failingIssue) {}

  DWORD Issue(HANDLE pipe, TransferDirection direction, void* buffer, DWORD length, DWORD* bytes,
              OVERLAPPED* record) override {
    if (++m_issues >= m_failingIssue) return ERROR_NO_DATA;
    return PipeCalls::Issue(pipe, direction, buffer, length, bytes, record);
  }

 private:
  const int m_failingIssue;
  int m_issues = 0;
};

struct GoneCase {
  const char* name;
  int failingIssue;  // 1: the start command
  size_t chunksSent;
};

class PayloadWriteGone : public SenderWithDevice, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(PayloadWriteGone, FailsTheStageAfterTheWritesBeforeItWithNothingAfter) {
  const GoneCase& c = GetParam();
  PayloadWriteGoneCalls calls(c.failingIssue);
  ScopedSenderSetup setup({&calls, g_senderSetup.chunkGiveUpMs});
  const Bytes image = MakeImage(6 * kChunkBytes, kImageSeed);
  Send(image);

  EXPECT_EQ(g_bStageDone.load(), 0);
  EXPECT_EQ(g_bStageFailed.load(), 1);
  EXPECT_EQ(g_nImageSent.load(), c.chunksSent * kChunkBytes);
  const Bytes wire = wire::OnTheWire(image);
  const size_t expected = wire::kStartCommandBytes + c.chunksSent * kChunkBytes;
  ASSERT_TRUE(device->WaitForTotalBytes(expected, kSenderLimitMs));
  EXPECT_FALSE(device->WaitForTotalBytes(expected + 1, kQuietMs));
  EXPECT_EQ(device->Bytes(), Bytes(wire.begin(), wire.begin() + expected));
}

INSTANTIATE_TEST_SUITE_P(
    Issues, PayloadWriteGone,
    ::testing::Values(GoneCase{"FirstChunk", 2, 0}, GoneCase{"SecondChunk", 3, 1},
                      GoneCase{"FourthChunk", 5, 3}, GoneCase{"LastChunk", 7, 5}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

class NoWholeImage : public SenderWithDevice, public ::testing::WithParamInterface<DWORD> {};

// The block is the sender's whole world: whatever its size, nothing outside
// it is read, and a block without a header and four payload bytes sends
// nothing at all.
TEST_P(NoWholeImage, SendsNothingAndFailsTheStage) {
  Send(Truncated(MakeImage(4, kImageSeed), GetParam()));

  EXPECT_EQ(g_bStageDone.load(), 0);
  EXPECT_EQ(g_bStageFailed.load(), 1);
  EXPECT_EQ(view.imagesSent, 0);
  EXPECT_FALSE(device->WaitForTotalBytes(1, kQuietMs));
}

// Empty; a start command only; a byte short of a header; a header without
// payload; a byte short of the smallest image.
INSTANTIATE_TEST_SUITE_P(Sizes, NoWholeImage,
                         ::testing::Values(0u, kStartCommandSize, kImageHeaderSize - 1,
                                           kImageHeaderSize, kHeaderCheckSize - 1));
}  // namespace
