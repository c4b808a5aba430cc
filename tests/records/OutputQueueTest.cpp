// Console lines for a reader who may have stopped: the queue's caller never
// waits on the output, keeps the lines that fit in order, counts those that
// do not, and lets go of a write nobody takes when it is destroyed. The
// output is a pipe whose buffer holds one byte, so every write waits for
// the test to read.
#include "records/OutputQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/UniqueResource.h"

namespace {

constexpr DWORD kTinyBuffer = 1;
constexpr DWORD kWaitMs = 10000;
constexpr DWORD kPollMs = 10;
constexpr unsigned kOverflow = 3;

std::wstring PipeName() {
  return L"\\\\.\\pipe\\quelvo-output-queue-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(::GetTickCount64());
}

// A pipe that nobody reads until the test does.
struct UnreadPipe {
  UnreadPipe() {
    const std::wstring name = PipeName();
    reader.reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                    PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, kTinyBuffer,
                                    kTinyBuffer, 0, nullptr));
    writer.reset(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  }

  // True once a write has put its first byte into the pipe.
  bool WaitForWriteBegun() const {
    for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
      DWORD available = 0;
      if (::PeekNamedPipe(reader.get(), nullptr, 0, nullptr, &available, nullptr) && available) {
        return true;
      }
      ::Sleep(kPollMs);
    }
    return false;
  }

  std::string Read(size_t bytes) const {
    std::string text;
    char buffer[256];
    while (text.size() < bytes) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, bytes - text.size()));
      if (!::ReadFile(reader.get(), buffer, want, &got, nullptr) || got == 0) break;
      text.append(buffer, got);
    }
    return text;
  }

  UniqueHandle reader;
  UniqueHandle writer;
};

std::string LineNumber(size_t n) { return "line " + std::to_string(n) + "\r\n"; }

TEST(OutputQueue, NeverWaitsForTheReaderKeepsWhatFitsInOrderAndCountsTheRest) {
  UnreadPipe pipe;
  ASSERT_TRUE(pipe.reader);
  ASSERT_TRUE(pipe.writer);
  OutputQueue queue;
  ASSERT_TRUE(queue.Start(pipe.writer.get(), OutputQueue::Kind::kBytes));

  // The first line is being written, and its write waits for the reader.
  queue.Queue(LineNumber(0));
  ASSERT_TRUE(pipe.WaitForWriteBegun());
  const size_t kept = 1 + OutputQueue::kMaxWaiting;
  for (size_t n = 1; n < kept + kOverflow; ++n) queue.Queue(LineNumber(n));
  EXPECT_EQ(queue.Dropped(), kOverflow);
  EXPECT_EQ(queue.Waiting(), kept);
  EXPECT_FALSE(queue.Drain(0));

  std::string expected;
  for (size_t n = 0; n < kept; ++n) expected += LineNumber(n);
  EXPECT_EQ(pipe.Read(expected.size()), expected);
  EXPECT_TRUE(queue.Drain(kWaitMs));
  EXPECT_EQ(queue.Waiting(), 0u);
  EXPECT_EQ(queue.Dropped(), kOverflow);
}

TEST(OutputQueue, LetsGoOfAWriteNobodyTakesWhenDestroyed) {
  UnreadPipe pipe;
  ASSERT_TRUE(pipe.writer);
  const ULONGLONG startedMs = ::GetTickCount64();
  {
    OutputQueue queue;
    ASSERT_TRUE(queue.Start(pipe.writer.get(), OutputQueue::Kind::kBytes));
    queue.Queue(LineNumber(0));
    queue.Queue(LineNumber(1));
    ASSERT_TRUE(pipe.WaitForWriteBegun());
  }
  // Came back: the program ends even when its starter never reads.
  EXPECT_LT(::GetTickCount64() - startedMs, OutputQueue::kFinishWaitMs + kWaitMs);
}

}  // namespace
