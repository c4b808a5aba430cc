// The device library stand-in as the program binds it: by file name at run
// time, two plain exports, handles that outlive the library.
#include "emulator/LibraryPipeNames.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "tests/emulator/EmulatedDeviceTest.h"

namespace {
constexpr size_t kChunk = wire::kChunkBytes;

using ZumelUsb = EmulatedDeviceTest;

// No device was started, so each call fails with INVALID_HANDLE_VALUE.
TEST_F(ZumelUsb, FailsWithMinusOneWhenNoDeviceRuns) {
  EXPECT_EQ(library.OpenDev(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(library.OpenFile("PIPE00"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(library.OpenFile("PIPE01"), INVALID_HANDLE_VALUE);
}

TEST_F(ZumelUsb, OpensOnlyItsTwoPipeNames) {
  StartDevice();
  // Names are matched exactly: lower-case "pipe00", the empty name and any other name all fail.
  for (const char* name : {"PIPE02", "pipe00", "", "dev"}) {
    EXPECT_EQ(library.OpenFile(name), INVALID_HANDLE_VALUE) << name;
  }
}

// open_file returns only once the device has taken the open, so a refused
// open fails there and then, as with a real device.
TEST_F(ZumelUsb, OpenFileReturnsOnceTheDeviceHasTakenTheOpen) {
  StartDevice();
  for (const char* name : {"PIPE00", "PIPE01"}) {
    DevicePipe pipe;
    // Maps the name to the pipe whose opens the device counts.
    ASSERT_TRUE(DevicePipeFromName(name, pipe));
    UniqueHandle handle = OpenPipe(name);
    EXPECT_TRUE(handle) << name;
    // The count is already 1 when OpenPipe returns, so the device took the open before the call
    // came back.
    EXPECT_EQ(device->OpenCount(pipe), 1u) << name;
  }
}

TEST_F(ZumelUsb, HandleStaysUsableAfterTheLibraryIsFreed) {
  StartDevice();
  UniqueHandle pipe = OpenPipe("PIPE00");
  ASSERT_TRUE(pipe);
  // The library is unloaded before the handle is used.
  library.Free();
  HostTransfer write;
  EXPECT_TRUE(write.Write(pipe.get(), Pattern(kChunk, 1)) || write.Wait(kWaitMs));
  EXPECT_TRUE(device->WaitForWriteCount(1, kWaitMs));
}

TEST_F(ZumelUsb, ReadsTheDeviceNameAtEachCall) {
  StartDevice();
  DeviceEmulatorConfig otherConfig;
  otherConfig.name = UniqueDeviceName("EmulatorTestOther");
  DeviceEmulator other(otherConfig);
  ASSERT_TRUE(other.Start());

  UniqueHandle first = OpenPipe("PIPE00");
  ::SetEnvironmentVariableA(kDeviceNameVariable, otherConfig.name.c_str());
  UniqueHandle second = OpenPipe("PIPE00");
  EXPECT_TRUE(PlainWrite(first.get(), BytesOf("1")));
  EXPECT_TRUE(PlainWrite(second.get(), BytesOf("2")));
  ASSERT_TRUE(device->WaitForWriteCount(1, kWaitMs));
  ASSERT_TRUE(other.WaitForWriteCount(1, kWaitMs));
  // Each device holds only the byte written through its own handle.
  EXPECT_EQ(device->Bytes(), BytesOf("1"));
  EXPECT_EQ(other.Bytes(), BytesOf("2"));
}

struct VariantCase {
  const char* folder;
  const char* missing;
  const char* present;
};

class Variants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(Variants, LackExactlyOneExport) {
  ZumelLibrary variant(BinPath(std::string("stand-ins\\") + GetParam().folder + "\\ZumelUSB.dll"));
  ASSERT_TRUE(variant.loaded());
  EXPECT_EQ(variant.Export(GetParam().missing), nullptr);
  EXPECT_NE(variant.Export(GetParam().present), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    ZumelUsb, Variants,
    ::testing::Values(VariantCase{"ZumelUSB-no-open_dev", "open_dev", "open_file"},
                      VariantCase{"ZumelUSB-no-open_file", "open_file", "open_dev"}),
    [](const ::testing::TestParamInfo<VariantCase>& info) {
      // The test name comes from the missing export, as in "Without_open_dev".
      return std::string("Without_") + info.param.missing;
    });
}  // namespace
