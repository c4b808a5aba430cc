// The stand-in programs: Prossel.exe logs its starts, DeviceEmulator.exe
// serves a device from its own process.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "emulator/DeviceEmulator.h"
#include "harness/session/WireReference.h"
#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"
#include "tests/emulator/DeviceClient.h"

namespace {
// The bound on every wait for a child process, the ready event and each transfer.
constexpr DWORD kWaitMs = 10000;
constexpr size_t kChunk = wire::kChunkBytes;
// The read asks for up to 10 bytes; the reply is four, so it ends on what the device sends.
constexpr DWORD kReplySize = 10;

struct Process {
  UniqueHandle process;
  UniqueHandle input;  // write end of its standard input, if any
};

// Starts `commandLine` in `folder`; with `withInput`, its standard input is a
// pipe whose write end is returned.
Process Launch(std::string commandLine, const std::string& folder, bool withInput) {
  Process launched;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  UniqueHandle readEnd;
  if (withInput) {
    // The pipe is made inheritable so the child can receive its read end as standard input.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    ::CreatePipe(&read, &write, &inherit, 0);
    readEnd.reset(read);
    launched.input.reset(write);
    ::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read;
    // With STARTF_USESTDHANDLES the child uses all three handle fields, so output and errors are
    // passed through from this process.
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION info = {};
  // Handles are inherited only when there is an input pipe; CreateProcessA may write into the
  // command-line buffer, so it gets this function's own copy. On failure `process` stays empty,
  // which the tests assert.
  if (::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, withInput, 0, nullptr,
                       folder.c_str(), &startup, &info)) {
    ::CloseHandle(info.hThread);
    launched.process.reset(info.hProcess);
  }
  return launched;
}

// Exit code after the process ends within the bound; STILL_ACTIVE otherwise.
DWORD ExitCodeAfterEnd(HANDLE process) {
  // If the wait times out, STILL_ACTIVE is returned, which no test takes for success.
  DWORD code = STILL_ACTIVE;
  if (::WaitForSingleObject(process, kWaitMs) == WAIT_OBJECT_0)
    ::GetExitCodeProcess(process, &code);
  return code;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // A trailing '\r' is dropped so lines from a CRLF file compare equal to plain strings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(Prossel, LogsEachStartWithItsCurrentFolder) {
  TempFolder folder;
  ASSERT_TRUE(CopyInto(BinPath("Prossel.exe"), folder.path(), "Prossel.exe"));
  TempFolder current;
  std::string exe = folder / "Prossel.exe";
  for (int start = 0; start < 2; ++start) {
    // The path is quoted so a space in the temp folder survives; the current folder is a second
    // temp folder, and the log is read from beside the program.
    Process prossel = Launch("\"" + exe + "\"", current.path(), false);
    ASSERT_TRUE(prossel.process);
    EXPECT_EQ(ExitCodeAfterEnd(prossel.process.get()), 0u);
  }
  std::vector<std::string> lines = Lines(folder / "Prossel.log");
  // Two starts must give exactly two lines, one appended per start.
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    // Each line is a nonzero number, a tab, then the folder the program was started in.
    EXPECT_GT(std::stoull(line.substr(0, tab)), 0ull);
    EXPECT_EQ(line.substr(tab + 1), current.path());
  }
}

TEST(DeviceEmulatorExe, ServesCapturesAndTakesCommands) {
  TempFolder folder;
  std::string name = UniqueDeviceName("EmulatorExeTest");
  std::string readyName = name + ".ready";
  // The ready event is created unset and manual-reset before the launch, so the emulator can set
  // it when ready and the wait below cannot miss it.
  UniqueHandle ready(::CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
  std::string capture = folder / "capture.bin";
  Process emulator = Launch("\"" + BinPath("DeviceEmulator.exe") + "\" --name " + name +
                                " --reply 54313233 --refuse-open PIPE01:2 --capture \"" + capture +
                                "\" --ready-event " + readyName + " --commands",
                            folder.path(), true);
  ASSERT_TRUE(emulator.process);
  ASSERT_EQ(::WaitForSingleObject(ready.get(), kWaitMs), WAIT_OBJECT_0);

  ::SetEnvironmentVariableA(kDeviceNameVariable, name.c_str());
  ZumelLibrary library(ZumelPath());
  UniqueHandle out(library.OpenFile("PIPE00"));
  ASSERT_TRUE(out);
  EXPECT_TRUE(PlainWrite(out.get(), BytesOf("!")));
  UniqueHandle in(library.OpenFile("PIPE01"));
  HostTransfer read;
  // Either the read completes at once or it completes within the bound.
  EXPECT_TRUE(read.Read(in.get(), kReplySize) || read.Wait(kWaitMs));
  EXPECT_EQ(read.received(), BytesOf("T123"));
  // --refuse-open PIPE01:2 refuses this second open of PIPE01; the third, below, is taken and
  // closed at once.
  EXPECT_EQ(library.OpenFile("PIPE01"), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(UniqueHandle(library.OpenFile("PIPE01")));
  std::vector<unsigned char> chunk = Pattern(kChunk, 7);
  HostTransfer write;
  EXPECT_TRUE(write.Write(out.get(), chunk) || write.Wait(kWaitMs));
  // A completed write may still sit in the pipe's buffer, and an unplug loses
  // what the device has not read: wait until the capture holds it.
  for (DWORD waited = 0; waited < kWaitMs && ReadBytes(capture).size() < 1 + chunk.size();
       waited += 10) {
    ::Sleep(10);
  }

  DWORD written = 0;
  // The command goes in on standard input with its newline; sizeof minus 1 leaves out the
  // terminating null.
  const char kUnplug[] = "unplug\n";
  ::WriteFile(emulator.input.get(), kUnplug, sizeof kUnplug - 1, &written, nullptr);
  UniqueHandle gone;
  // open_dev is polled until it fails, which shows the device is gone; a handle from a successful
  // poll is closed by the next reset.
  for (DWORD waited = 0; waited < kWaitMs; waited += 10) {
    gone.reset(library.OpenDev());
    if (!gone) break;
    ::Sleep(10);
  }
  EXPECT_FALSE(gone);

  // Closing standard input ends the command stream, after which the emulator must exit with 0.
  emulator.input.reset();
  EXPECT_EQ(ExitCodeAfterEnd(emulator.process.get()), 0u);
  std::vector<unsigned char> expected = BytesOf("!");
  expected.insert(expected.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(ReadBytes(capture), expected);
  // The .sizes file has one line per write the device took: the one-byte write, then the chunk.
  EXPECT_EQ(Lines(capture + ".sizes"), (std::vector<std::string>{"1", std::to_string(kChunk)}));
  std::vector<std::string> state = Lines(capture + ".state");
  EXPECT_NE(std::find(state.begin(), state.end(), "present=0"), state.end());
  EXPECT_NE(std::find(state.begin(), state.end(), "replies_taken=1"), state.end());
}
}  // namespace
