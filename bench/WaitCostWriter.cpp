/*
 * Measures, in a child process, how many polls found a write still pending and how many waits ran
 * their whole bound while the transfer layer writes an image to the emulated device's pipe. Send
 * starts this program again with the child switch, the payload size, a rule name and a temporary
 * counts file, and times the bytes on the device side. RunChild, in that child, picks the calls
 * for the rule, writes the start command and then the payload in chunks, and writes both counters
 * to the file. Send reads them back and deletes the file, the only state the two processes share.
 */
#include "bench/WaitCostWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/WriterChild.h"
#include "device/DeviceLibrary.h"
#include "device/PipeTransfer.h"
#include "device/TimerResolution.h"
#include "update/ImageSender.h"
#include "update/UpdateFile.h"

namespace {
constexpr unsigned char kFill = 0xA5;
constexpr char kWaitRule[] = "wait";
constexpr char kSleepRule[] = "sleep";
constexpr int kChildArguments = 3;  // payload bytes, rule, counts file

// The real calls, counting what waiting costs: polls that found the write
// still pending, and waits that ran their whole bound without it completing.
class CountedCalls : public PipeCalls {
 public:
  // An unsignalled return counts as a full wait. The wait itself goes through Wait so that a
  // subclass can replace it and still be counted.
  bool AwaitCompletion(OVERLAPPED* record, DWORD milliseconds) override {
    const bool signalled = Wait(record, milliseconds);
    if (!signalled) ++fullWaits;
    return signalled;
  }
  // Only ERROR_IO_INCOMPLETE counts as a pending poll; completions and other errors pass through
  // uncounted.
  DWORD Poll(HANDLE pipe, OVERLAPPED* record, DWORD* bytes) override {
    const DWORD state = PipeCalls::Poll(pipe, record, bytes);
    if (state == ERROR_IO_INCOMPLETE) ++pendingPolls;
    return state;
  }

  ULONG pendingPolls = 0;
  ULONG fullWaits = 0;

 protected:
  virtual bool Wait(OVERLAPPED* record, DWORD milliseconds) {
    return PipeCalls::AwaitCompletion(record, milliseconds);
  }
};

// The rule the program had before its polls waited for the completion.
class SleepAfterMissCalls : public CountedCalls {
 protected:
  // Sleeps the whole bound and reports no completion, so every wait under this rule counts as a
  // full wait, even when the write finished during the sleep.
  bool Wait(OVERLAPPED*, DWORD milliseconds) override {
    ::Sleep(milliseconds);
    return false;
  }
};

std::string TempCountsPath() {
  char folder[MAX_PATH];
  char path[MAX_PATH];
  // An empty result signals failure to Send. With a unique number of 0, GetTempFileNameA also
  // creates the file, so it exists before the child writes it.
  if (!::GetTempPathA(MAX_PATH, folder) || !::GetTempFileNameA(folder, "qwc", 0, path)) return {};
  return path;
}

bool WriteImage(DWORD payloadBytes, PipeCalls& calls) {
  bool loaded = false;
  // When the pipe does not open, the run fails before any call is counted.
  UniqueHandle pipe(OpenPipeOnce(kPipeOut, loaded));
  if (!pipe) return false;
  std::vector<unsigned char> chunk(kChunkSize, kFill);
  // Each write issued once and waited for, as the sender's are.
  PipeTransfer transfer(calls);
  // The start command goes first, from the same filled buffer; TimeWriterChild starts its clock
  // when this command arrives.
  if (transfer.TransferOnce(pipe.get(), TransferDirection::kWrite, chunk.data(),
                            kStartCommandSize) != TransferOutcome::kCompleted) {
    return false;
  }
  for (DWORD sent = 0; sent < payloadBytes;) {
    // The last chunk is the remainder: a payload of two chunks plus 10 bytes is written as
    // kChunkSize, kChunkSize, 10.
    const DWORD length = payloadBytes - sent < kChunkSize ? payloadBytes - sent : kChunkSize;
    if (transfer.TransferOnce(pipe.get(), TransferDirection::kWrite, chunk.data(), length) !=
        TransferOutcome::kCompleted) {
      return false;
    }
    sent += length;
  }
  return true;
}
}  // namespace

bool WaitCostWriter::Send(DWORD payloadBytes, PollRule rule, WaitCost& cost) {
  const std::string countsPath = TempCountsPath();
  if (countsPath.empty()) return false;
  // Any rule other than kWaitForCompletion is sent as the sleep name. The child picks the sleeping
  // calls only for that exact name.
  const char* ruleName = rule == PollRule::kWaitForCompletion ? kWaitRule : kSleepRule;
  cost.seconds = TimeWriterChild(m_device,
                                 std::string(kChildSwitch) + " " + std::to_string(payloadBytes) +
                                     " " + ruleName + " \"" + countsPath + "\"",
                                 payloadBytes);
  bool read = false;
  if (FILE* counts = std::fopen(countsPath.c_str(), "r")) {
    // Both counters must parse. A child that failed before writing leaves the file empty, so
    // fscanf matches fewer than 2.
    read = std::fscanf(counts, "%lu %lu", &cost.pendingPolls, &cost.fullWaits) == 2;
    std::fclose(counts);
  }
  ::DeleteFileA(countsPath.c_str());
  // A negative time from TimeWriterChild, or zero, fails the measurement even when the counts were
  // read.
  return read && cost.seconds > 0;
}

bool WaitCostWriter::RunChild(int argc, char** argv) {
  // argv starts after the switch: payload bytes, rule name, counts path.
  if (argc != kChildArguments) return false;
  // strtoul gives 0 for text that is no number, and then only the start command is written.
  const DWORD payloadBytes = static_cast<DWORD>(std::strtoul(argv[0], nullptr, 10));
  CountedCalls waitForCompletion;
  SleepAfterMissCalls sleepAfterMiss;
  CountedCalls& calls = std::strcmp(argv[1], kSleepRule) == 0 ? sleepAfterMiss : waitForCompletion;
  // As the program does while it waits on the device.
  TimerResolution resolution;
  resolution.Begin();
  if (!WriteImage(payloadBytes, calls)) return false;
  // The counts are written only after the whole image went through. On an earlier failure the file
  // stays empty and Send rejects it.
  FILE* out = std::fopen(argv[2], "w");
  if (!out) return false;
  std::fprintf(out, "%lu %lu\n", calls.pendingPolls, calls.fullWaits);
  // A failed close, which can hide a failed flush, fails the child too.
  return std::fclose(out) == 0;
}
