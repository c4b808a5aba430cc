// The faults the emulated device plays on command: absent, attached late,
// unplugged (or replugged at one instant), stalled, slow, slow to take a
// start command, holding mid-write, refusing an open or breaking it, slow or
// empty replies.
#include <thread>

#include "harness/session/WireReference.h"
#include "tests/emulator/EmulatedDeviceTest.h"

namespace {
constexpr size_t kChunk = wire::kChunkBytes;
constexpr size_t kStartCommand = wire::kStartCommandBytes;
constexpr DWORD kAttachAfterMs = 300;
constexpr DWORD kPollMs = 10;

using Presence = EmulatedDeviceTest;
using Unplug = EmulatedDeviceTest;
using Stall = EmulatedDeviceTest;
using SlowReads = EmulatedDeviceTest;
using RefusedOpen = EmulatedDeviceTest;

// True once open_dev finds the device, within a bound.
bool AppearsWithin(const ZumelLibrary& library, DWORD timeoutMs) {
  // Time is counted only in kPollMs steps, not the time OpenDev itself takes, so a 1000 ms bound
  // gives 100 tries.
  for (DWORD waited = 0; waited < timeoutMs; waited += kPollMs) {
    // The temporary closes each handle it finds right away.
    if (UniqueHandle(library.OpenDev())) return true;
    ::Sleep(kPollMs);
  }
  return false;
}

TEST_F(Presence, AbsentDeviceFailsEveryOpenUntilAttached) {
  // With present false, both pipes and the probe fail until Attach.
  config.present = false;
  StartDevice();
  EXPECT_FALSE(OpenDev());
  EXPECT_FALSE(OpenPipe("PIPE00"));
  EXPECT_FALSE(OpenPipe("PIPE01"));
  device->Attach();
  EXPECT_TRUE(OpenDev());
  EXPECT_TRUE(OpenPipe("PIPE00"));
}

TEST_F(Presence, AttachesByItselfAfterTheDelay) {
  config.attachAfterMs = kAttachAfterMs;
  StartDevice();
  // Checked right after start, well inside the 300 ms before the device attaches by itself.
  EXPECT_FALSE(device->IsPresent());
  EXPECT_FALSE(OpenDev());
  // Polled, because the attach happens at some moment after the delay rather than in answer to a
  // call.
  EXPECT_TRUE(AppearsWithin(library, kWaitMs));
}

TEST_F(Unplug, OnRequestBreaksOpenHandlesUntilAttachedAgain) {
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  UniqueHandle in = OpenPipe("PIPE01");
  EXPECT_TRUE(PlainWrite(pipe.get(), BytesOf("!")));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  // The request was recorded before the unplug, so the later count of 2 is the "!" plus the chunk
  // written on the new handle.
  device->Unplug();
  EXPECT_FALSE(OpenDev());
  EXPECT_FALSE(OpenPipe("PIPE00"));
  HostTransfer write;
  // This fails at the issue or when awaited, and either way it is not recorded.
  EXPECT_FALSE(write.Write(pipe.get(), Pattern(kChunk, 1)) || write.Wait(kWaitMs));
  // The reply to the "!" went with the device.
  HostTransfer read;
  EXPECT_FALSE(read.Read(in.get(), kChunk) || read.Wait(kWaitMs));

  // Attach does not repair the old handles; only a new open can write again.
  device->Attach();
  EXPECT_TRUE(OpenDev());
  UniqueHandle again = OpenPipe("PIPE00");
  HostTransfer rewrite;
  EXPECT_TRUE(rewrite.Write(again.get(), Pattern(kChunk, 2)) || rewrite.Wait(kWaitMs));
  EXPECT_TRUE(device->WaitForWriteCount(2, kWaitMs));
}

TEST_F(Unplug, ReplugBreaksOpenHandlesWithoutEverLookingGone) {
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  UniqueHandle in = OpenPipe("PIPE01");
  EXPECT_TRUE(PlainWrite(pipe.get(), BytesOf("!")));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  // Replug keeps the device present throughout, as IsPresent and OpenDev show, yet it still breaks
  // every handle opened before it.
  device->Replug();
  EXPECT_TRUE(device->IsPresent());
  EXPECT_TRUE(OpenDev());
  HostTransfer write;
  EXPECT_FALSE(write.Write(pipe.get(), Pattern(kChunk, 1)) || write.Wait(kWaitMs));
  HostTransfer read;
  EXPECT_FALSE(read.Read(in.get(), kChunk) || read.Wait(kWaitMs));

  // A fresh open works at once, with no Attach call.
  UniqueHandle again = OpenPipe("PIPE00");
  HostTransfer rewrite;
  EXPECT_TRUE(rewrite.Write(again.get(), Pattern(kChunk, 2)) || rewrite.Wait(kWaitMs));
  EXPECT_TRUE(device->WaitForWriteCount(2, kWaitMs));
}

// As after a real unplug: a host that probes the moment its write breaks
// finds the device gone, never still there. The order is a race between the
// device's threads, hence several tries.
TEST_F(Unplug, AWriteBreaksOnlyOnceTheDeviceIsNoLongerFound) {
  constexpr int kTries = 10;
  // Stalled, so each try's write pends until the unplug breaks it.
  config.stalled = true;
  StartDevice();
  for (int attempt = 0; attempt < kTries; ++attempt) {
    UniqueHandle pipe = OpenPipe("PIPE00");
    HostTransfer write;
    ASSERT_FALSE(write.Write(pipe.get(), Pattern(kChunk, 1)));
    // The unplug runs on another thread so that this thread is already waiting on the write when
    // it breaks.
    std::thread unplug([this] { device->Unplug(); });
    const bool completed = write.Wait(kWaitMs);
    // Probed straight after the write ends; a success here would mean the handle broke while the
    // device could still be found.
    const bool found = OpenDev().valid();
    unplug.join();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(found) << "try " << attempt;
    // Re-attached so that the next try can open the pipe again.
    device->Attach();
  }
}

TEST_F(Unplug, AfterConfiguredBytesKeepsWhatArrivedUntilThen) {
  // Writes that complete at once, so the test can issue them back to back.
  config.pipeBufferBytes = DeviceEmulatorConfig::kLargeBufferBytes;
  // The sum of the three writes below, 1 + kStartCommand + kChunk, so the unplug comes once the
  // third write has landed.
  config.unplugAfterBytes = 1 + kStartCommand + kChunk;
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  EXPECT_TRUE(PlainWrite(pipe.get(), BytesOf("!")));
  HostTransfer command, chunk;
  EXPECT_TRUE(command.Write(pipe.get(), Pattern(kStartCommand, 1)));
  EXPECT_TRUE(chunk.Write(pipe.get(), Pattern(kChunk, 2)));
  ASSERT_TRUE(device->WaitForWriteCount(3, kWaitMs));
  EXPECT_FALSE(device->IsPresent());
  EXPECT_FALSE(OpenDev());
  HostTransfer late;
  // The handle dates from before the unplug, so this write breaks and the count stays at 3.
  EXPECT_FALSE(late.Write(pipe.get(), Pattern(kChunk, 3)) || late.Wait(kWaitMs));
  EXPECT_EQ(device->WriteCount(), 3u);
}

TEST_F(Unplug, AtRunTimeCountsFromThen) {
  // Writes that complete at once, so the test can issue them back to back.
  config.pipeBufferBytes = DeviceEmulatorConfig::kLargeBufferBytes;
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  HostTransfer first;
  EXPECT_TRUE(first.Write(pipe.get(), Pattern(kChunk, 1)));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  // Counted from now: the kChunk bytes already taken do not set it off, as IsPresent shows just
  // after.
  device->UnplugAfterBytes(kChunk);
  EXPECT_TRUE(device->IsPresent());
  HostTransfer second;
  EXPECT_TRUE(second.Write(pipe.get(), Pattern(kChunk, 2)));
  ASSERT_TRUE(device->WaitForWriteCount(2, kWaitMs));
  // The second chunk, exactly kChunk bytes, completes the count.
  EXPECT_FALSE(device->IsPresent());
  EXPECT_FALSE(OpenDev());
}

TEST_F(Stall, FromTheStartLetsOnlyTheRequestThrough) {
  config.stalled = true;
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  HostTransfer request, command;
  EXPECT_TRUE(request.Write(pipe.get(), BytesOf("!")));
  // The one-byte request completes, but the start command after it pends.
  EXPECT_FALSE(command.Write(pipe.get(), Pattern(kStartCommand, 1)));
  EXPECT_TRUE(command.pending());
  ::Sleep(kPendingCheckMs);
  EXPECT_FALSE(command.Poll());
  EXPECT_EQ(command.error(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
  // Zero although the request completed on the host side: the device records nothing while
  // stalled.
  EXPECT_EQ(device->WriteCount(), 0u);

  device->Resume();
  EXPECT_TRUE(command.Wait(kWaitMs));
  ASSERT_TRUE(device->WaitForWriteCount(2, kWaitMs));
  // After Resume both writes are recorded in the order they were made.
  EXPECT_EQ(device->WriteSizes(), (std::vector<size_t>{1, kStartCommand}));
}

TEST_F(Stall, AfterTheRequestStillAnswersItButTakesNothingMore) {
  // One byte is exactly the "!" request, so the stall begins right after it.
  config.stallAfterBytes = 1;
  StartDevice();
  UniqueHandle out = OpenPipe("PIPE00");
  EXPECT_TRUE(PlainWrite(out.get(), BytesOf("!")));
  UniqueHandle in = OpenPipe("PIPE01");
  HostTransfer read;
  // The reply still arrives although the device is now stalled.
  EXPECT_TRUE(read.Read(in.get(), kChunk) || read.Wait(kWaitMs));
  // A stage opens PIPE00 anew: its writes pend for good.
  UniqueHandle stage = OpenPipe("PIPE00");
  HostTransfer command;
  EXPECT_FALSE(command.Write(stage.get(), Pattern(kStartCommand, 1)));
  // The wait fails with the transfer still pending, not broken, and the count stays at the
  // request's 1.
  EXPECT_FALSE(command.Wait(kPendingCheckMs));
  EXPECT_TRUE(command.pending());
  EXPECT_EQ(device->WriteCount(), 1u);
}

TEST_F(Stall, AtRunTimePendsWritesOnceTheBufferIsFull) {
  // Room for exactly four chunks while the device reads nothing.
  config.pipeBufferBytes = 4 * kChunk;
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  device->Stall();
  // HostTransfer cannot be copied or moved, so a vector of values could not grow; unique_ptr also
  // keeps each transfer at a fixed address while its I/O is under way.
  std::vector<std::unique_ptr<HostTransfer>> writes;
  for (int index = 0; index < 4; ++index) {
    writes.push_back(std::make_unique<HostTransfer>());
    EXPECT_TRUE(writes.back()->Write(pipe.get(), Pattern(kChunk, index))) << index;
  }
  HostTransfer over;
  // The fifth chunk finds the buffer full and pends.
  EXPECT_FALSE(over.Write(pipe.get(), Pattern(kChunk, 4)));
  EXPECT_FALSE(over.Wait(kPendingCheckMs));
  EXPECT_TRUE(over.pending());
  EXPECT_EQ(device->WriteCount(), 0u);

  device->Resume();
  EXPECT_TRUE(over.Wait(kWaitMs));
  // Five: the four buffered chunks plus the one that pended.
  EXPECT_TRUE(device->WaitForWriteCount(5, kWaitMs));
}

TEST_F(SlowReads, KeepEachWritePendingUntilTheDeviceReads) {
  // A second for each read, so each write pends at the issue yet completes within kWaitMs.
  config.readDelayMs = 1000;
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  for (unsigned index = 1; index <= 2; ++index) {
    HostTransfer write;
    EXPECT_FALSE(write.Write(pipe.get(), Pattern(kChunk, index)));
    EXPECT_TRUE(write.pending());
    EXPECT_TRUE(write.Wait(kWaitMs));
    EXPECT_TRUE(device->WaitForWriteCount(index, kWaitMs));
  }
}

// Long enough that a write still pending after kPendingCheckMs is held, not
// just slow to be read.
constexpr DWORD kStartDelayMs = 3 * kPendingCheckMs;

using StartDelay = EmulatedDeviceTest;

TEST_F(StartDelay, HoldsEachOpensFirstWriteButTheRequestAndLetsTheRestThrough) {
  config.startDelayMs = kStartDelayMs;
  StartDevice();
  for (unsigned open = 1; open <= 2; ++open) {
    UniqueHandle pipe = OpenPipe("PIPE00");
    HostTransfer request;
    EXPECT_TRUE(request.Write(pipe.get(), BytesOf("!")) || request.Wait(kWaitMs));
    // Each open adds three writes, so the count is 1 after the first open's request and 4 after
    // the second's.
    ASSERT_TRUE(device->WaitForWriteCount(3 * open - 2, kWaitMs));

    HostTransfer command;
    // The start command is this open's first write after the request, and it is held.
    EXPECT_FALSE(command.Write(pipe.get(), Pattern(kStartCommand, open)));
    EXPECT_FALSE(command.Wait(kPendingCheckMs));
    EXPECT_TRUE(command.pending());
    // It completes once the start delay has run out.
    EXPECT_TRUE(command.Wait(kWaitMs));
    // The chunks after it are read as they come.
    HostTransfer chunk;
    // The chunk is not held, so kPendingCheckMs is enough time when it does not complete at once.
    EXPECT_TRUE(chunk.Write(pipe.get(), Pattern(kChunk, open)) || chunk.Wait(kPendingCheckMs));
    ASSERT_TRUE(device->WaitForWriteCount(3 * open, kWaitMs));
  }
  EXPECT_EQ(device->WriteSizes(),
            (std::vector<size_t>{1, kStartCommand, kChunk, 1, kStartCommand, kChunk}));
}

TEST_F(StartDelay, TakesAStartCommandOfferedAgainOnce) {
  config.startDelayMs = kStartDelayMs;
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  HostTransfer first;
  EXPECT_FALSE(first.Write(pipe.get(), Pattern(kStartCommand, 1)));
  // Still held after kPendingCheckMs.
  EXPECT_FALSE(first.Wait(kPendingCheckMs));
  // The host gives the write up and offers it again, as the program does.
  EXPECT_FALSE(first.Cancel());
  HostTransfer again;
  // The second offer also pends at the issue, but it must complete within kWaitMs.
  EXPECT_FALSE(again.Write(pipe.get(), Pattern(kStartCommand, 2)));
  EXPECT_TRUE(again.Wait(kWaitMs));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  // No second record arrives within kPendingCheckMs: the cancelled command is never recorded, only
  // the seed-2 copy.
  EXPECT_FALSE(device->WaitForWriteCount(2, kPendingCheckMs));
  EXPECT_EQ(device->Writes(), (std::vector<std::vector<unsigned char>>{Pattern(kStartCommand, 2)}));
}

TEST_F(StartDelay, SetAtRunTimeHoldsTheNextOpensStartCommand) {
  StartDevice();
  // Set before the open, so the next open's first write is held.
  device->SetStartDelay(kStartDelayMs);
  UniqueHandle pipe = OpenPipe("PIPE00");
  HostTransfer command;
  EXPECT_FALSE(command.Write(pipe.get(), Pattern(kStartCommand, 1)));
  EXPECT_FALSE(command.Wait(kPendingCheckMs));
  // Zero releases the write that is already held.
  device->SetStartDelay(0);
  EXPECT_TRUE(command.Wait(kWaitMs));
  EXPECT_TRUE(device->WaitForWriteCount(1, kWaitMs));
}

struct RefusalCase {
  const char* name;
  DevicePipe pipe;
};

class RefusalCases : public EmulatedDeviceTest,
                     public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalCases, FailsExactlyTheConfiguredOpen) {
  // 2 picks the second open of this pipe; the first and third opens succeed.
  config.RefusedOpen(GetParam().pipe) = 2;
  StartDevice();
  UniqueHandle first = OpenPipe(GetParam().name);
  EXPECT_TRUE(first);
  // Checked on the raw export, which returns INVALID_HANDLE_VALUE for a refused open.
  EXPECT_EQ(library.OpenFile(GetParam().name), INVALID_HANDLE_VALUE);
  UniqueHandle third = OpenPipe(GetParam().name);
  EXPECT_TRUE(third);
  // Two, because a refused open is not counted; both served handles stay connected.
  EXPECT_EQ(device->OpenCount(GetParam().pipe), 2u);
  EXPECT_TRUE(device->WaitForConnectedCount(GetParam().pipe, 2, kWaitMs));
}

// Each name is both the pipe that is opened and the test's suffix.
INSTANTIATE_TEST_SUITE_P(Pipes, RefusalCases,
                         ::testing::Values(RefusalCase{"PIPE00", DevicePipe::kOut},
                                           RefusalCase{"PIPE01", DevicePipe::kIn}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return info.param.name;
                         });

TEST_F(RefusedOpen, AtRunTimeCountsFromThenAndLeavesOpenHandlesAlone) {
  StartDevice();
  UniqueHandle first = OpenPipe("PIPE00");
  ASSERT_TRUE(first);
  // Counted from now: next is open 1 and succeeds, and the open after it is open 2 and is refused.
  device->RefuseOpen(DevicePipe::kOut, 2);
  UniqueHandle next = OpenPipe("PIPE00");
  EXPECT_TRUE(next);
  EXPECT_FALSE(OpenPipe("PIPE00"));
  next.reset();
  HostTransfer write;
  // The handle opened before the refusal still writes.
  EXPECT_TRUE(write.Write(first.get(), Pattern(kChunk, 1)) || write.Wait(kWaitMs));
  EXPECT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  // The refusal covers only one open.
  EXPECT_TRUE(OpenPipe("PIPE00"));
}

TEST_F(RefusedOpen, DisarmedByZero) {
  // This would refuse the first open; zero disarms it before any open is made.
  config.refusePipe00Open = 1;
  StartDevice();
  device->RefuseOpen(DevicePipe::kOut, 0);
  EXPECT_TRUE(OpenPipe("PIPE00"));
}

// Bytes of a chunk the device takes before it holds, and how long it holds:
// long enough that a write still pending after kPendingCheckMs is held.
constexpr size_t kTakenBeforeHold = 512;
constexpr DWORD kHoldMs = 3 * kPendingCheckMs;

using HoldMidWrite = EmulatedDeviceTest;

// Takes first by value, appends second to it and returns the result.
std::vector<unsigned char> Concat(std::vector<unsigned char> first,
                                  const std::vector<unsigned char>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST_F(HoldMidWrite, KeepsTheWritePendingWithPartTakenThenTakesTheRest) {
  // Counted across writes from the start, so the hold falls 512 bytes into the chunk, after the
  // whole start command.
  config.holdAfterBytes = kStartCommand + kTakenBeforeHold;
  config.holdMs = kHoldMs;
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  HostTransfer command;
  EXPECT_TRUE(command.Write(pipe.get(), Pattern(kStartCommand, 1)) || command.Wait(kWaitMs));
  HostTransfer chunk;
  EXPECT_FALSE(chunk.Write(pipe.get(), Pattern(kChunk, 2)));
  // The chunk pends during the hold, with its first 512 bytes already taken.
  EXPECT_FALSE(chunk.Wait(kPendingCheckMs));
  EXPECT_TRUE(chunk.pending());
  EXPECT_TRUE(chunk.Wait(kWaitMs));
  ASSERT_TRUE(device->WaitForWriteCount(2, kWaitMs));
  // Nothing is lost or doubled across the hold.
  EXPECT_EQ(device->Bytes(), Concat(Pattern(kStartCommand, 1), Pattern(kChunk, 2)));
}

// What a host that gives such a write up and issues it again does to the
// device: the part taken before the cancel arrives twice.
TEST_F(HoldMidWrite, AWriteCancelledDuringTheHoldLeavesItsFirstPartBehind) {
  StartDevice();
  // Counted from now, so the hold falls 512 bytes into the first chunk.
  device->HoldAfterBytes(kTakenBeforeHold, kHoldMs);
  UniqueHandle pipe = OpenPipe("PIPE00");
  const std::vector<unsigned char> chunk = Pattern(kChunk, 3);
  HostTransfer first;
  EXPECT_FALSE(first.Write(pipe.get(), chunk));
  EXPECT_FALSE(first.Wait(kPendingCheckMs));
  // Cancelled during the hold; the 512 bytes already taken stay with the device.
  first.Cancel();
  HostTransfer again;
  EXPECT_TRUE(again.Write(pipe.get(), chunk) || again.Wait(kWaitMs));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  const std::vector<unsigned char> taken(chunk.begin(), chunk.begin() + kTakenBeforeHold);
  // The device's bytes are those 512, followed by the whole chunk again.
  EXPECT_EQ(device->Bytes(), Concat(taken, chunk));
}

struct BreakCase {
  const char* name;
  DevicePipe pipe;
};

class BrokenOpen : public EmulatedDeviceTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BrokenOpen, OpensButFailsEveryTransferWhileTheDeviceStaysAttached) {
  // 2 breaks the second open: it opens, but every transfer on it fails.
  config.BrokenOpen(GetParam().pipe) = 2;
  StartDevice();
  UniqueHandle first = OpenPipe(GetParam().name);
  UniqueHandle broken = OpenPipe(GetParam().name);
  ASSERT_TRUE(first);
  ASSERT_TRUE(broken);
  HostTransfer transfer;
  // These tests write on PIPE00 and read on PIPE01, so each case picks its transfer by pipe.
  const bool done = GetParam().pipe == DevicePipe::kOut
                        ? transfer.Write(broken.get(), Pattern(kChunk, 1))
                        : transfer.Read(broken.get(), kChunk);
  // Failed at the issue, or as soon as the device's end is gone.
  EXPECT_FALSE(done || transfer.Wait(kWaitMs));
  EXPECT_FALSE(transfer.pending());
  // Not ERROR_IO_INCOMPLETE, so the transfer ended with a failure rather than a timeout.
  EXPECT_NE(transfer.error(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
  // The device stays attached despite the broken handle.
  EXPECT_TRUE(OpenDev());
  // The next open is served as usual, once the open before it has ended.
  first.reset();
  UniqueHandle next = OpenPipe(GetParam().name);
  ASSERT_TRUE(next);
  if (GetParam().pipe == DevicePipe::kOut) {
    EXPECT_TRUE(PlainWrite(next.get(), BytesOf("!")));
    // The "!" is the first record, so the write on the broken open was never recorded.
    EXPECT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  }
}

INSTANTIATE_TEST_SUITE_P(Pipes, BrokenOpen,
                         ::testing::Values(BreakCase{"PIPE00", DevicePipe::kOut},
                                           BreakCase{"PIPE01", DevicePipe::kIn}),
                         [](const ::testing::TestParamInfo<BreakCase>& info) {
                           return info.param.name;
                         });

using Reply = EmulatedDeviceTest;

TEST_F(Reply, ComesNoEarlierThanItsDelay) {
  // Three times kPendingCheckMs, so the first wait ends before the reply and the second wait gets
  // it.
  config.replyDelayMs = 3 * kPendingCheckMs;
  StartDevice();
  UniqueHandle out = OpenPipe("PIPE00");
  UniqueHandle in = OpenPipe("PIPE01");
  EXPECT_TRUE(PlainWrite(out.get(), BytesOf("!")));
  HostTransfer read;
  EXPECT_FALSE(read.Read(in.get(), kChunk));
  EXPECT_FALSE(read.Wait(kPendingCheckMs));
  EXPECT_TRUE(read.Wait(kWaitMs));
  // Although the read asks for kChunk bytes, it brings only the configured reply's bytes.
  EXPECT_EQ(read.received(), config.reply);
}

TEST_F(Reply, EmptyCompletesTheReadWithNoByte) {
  StartDevice();
  // Set at run time, before the request it answers.
  device->SetEmptyReply();
  UniqueHandle out = OpenPipe("PIPE00");
  UniqueHandle in = OpenPipe("PIPE01");
  EXPECT_TRUE(PlainWrite(out.get(), BytesOf("!")));
  HostTransfer read;
  EXPECT_TRUE(read.Read(in.get(), kChunk) || read.Wait(kWaitMs));
  // No byte was transferred, so received() is empty although kChunk bytes were asked for.
  EXPECT_TRUE(read.received().empty());
}
}  // namespace
