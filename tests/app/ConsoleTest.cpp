// The console of the script that started an unattended run, end to end.
// Its Ctrl+C, sent by a starter of the test's own
// (harness/console) to the program on its console, close the dialog as
// Cancel does: the image in flight goes out whole, and the run's end is in
// the log and the report with its exit code. The console's close, which
// Wine does not send, is posted to the dialog as the handler posts it
// (its handler is tested in tests/unattended/ConsoleBreakTest.cpp): the
// image in flight is cut in time for the end to be recorded. An output that
// nobody reads holds neither the dialog nor the update.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/UniqueResource.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "unattended/ConsoleBreak.h"
#include "update/RunEnd.h"

namespace {

constexpr char kLogName[] = "console run.log";
constexpr char kReportName[] = "console report.jsonl";
constexpr char kArguments[] = "/auto \"/log:console run.log\" \"/report:console report.jsonl\"";
constexpr char kStarter[] = "ConsoleStarter.exe";
constexpr DWORD kExitBoundMs = 60000;
// Into the first image: the device holds there while the test acts.
constexpr unsigned long long kIntoFirstImage = 1 + wire::kStartCommandBytes + 5000;
constexpr DWORD kHoldMs = 3000;
// The start command taken: the image is on its way.
constexpr unsigned long long kIntoImage = 1 + wire::kStartCommandBytes + 1;
// Longer than any case runs.
constexpr DWORD kNeverMs = 600000;
constexpr DWORD kOneByteBuffer = 1;
constexpr DWORD kPollMs = 50;

std::vector<Bytes> Images() {
  return {MakeImage(8 * wire::kChunkBytes, 1), MakeImage(wire::kChunkBytes + 1, 2), MakeImage(4, 3),
          MakeImage(3000, 4)};
}

class ConsoleSession {
 public:
  explicit ConsoleSession(const DeviceEmulatorConfig& config) : session(config) {
    const std::vector<Bytes> images = Images();
    for (int stage = 0; stage < kStageCount; ++stage) session.AddStageFile(stage, images[stage]);
  }

  std::string Log() const { return ReadText(session.folder.InCurrentFolder(kLogName)); }
  std::string Report() const { return ReadText(session.folder.InCurrentFolder(kReportName)); }
  // True once the dialog has begun its wait: it takes the console's events.
  bool WaitForDialogOpen() const {
    return uidriver::WaitUntil(
        [&] { return Log().find("unattended update: files from") != std::string::npos; },
        kExitBoundMs);
  }

  UpdateSession session;
};

// The script's stand-in sends Ctrl+C: `event` is its word for it. Wine
// refuses to send Ctrl+Break; its handling is the same call as Ctrl+C's
// (tests/unattended/ConsoleBreakTest.cpp).
struct BreakCase {
  const char* name;
  const char* event;
  const char* logged;
  bool devicePresent;
  RunEnd end;
  DWORD exitCode;  // as scripts read it
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

const BreakCase kBreaks[] = {
    {"CtrlCMidImage", "c", "Ctrl+C", true, RunEnd::kClosed, 6},
    {"CtrlCWhileWaitingForTheDevice", "c", "Ctrl+C", false, RunEnd::kClosedWhileWaiting, 2},
};

DeviceEmulatorConfig BreakDevice(const BreakCase& c) {
  DeviceEmulatorConfig config;
  config.present = c.devicePresent;
  config.holdAfterBytes = kIntoFirstImage;
  config.holdMs = kHoldMs;
  return config;
}

class ConsoleBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(ConsoleBreaks, CloseTheDialogAsCancelDoesAndTheEndIsRecorded) {
  const BreakCase& c = GetParam();
  ConsoleSession console(BreakDevice(c));
  UpdateSession& session = console.session;
  ASSERT_TRUE(session.device.Start());
  const std::string goName =
      "quelvo-console-go-" + std::to_string(::GetCurrentProcessId()) + "-" + c.name;
  const UniqueHandle go(::CreateEventA(nullptr, TRUE, FALSE, goName.c_str()));
  ASSERT_TRUE(go);

  uidriver::LaunchOptions options = session.folder.Launch();
  options.arguments = std::string(c.event) + " " + goName + " \"" + options.program + "\" " +
                      (c.devicePresent ? kArguments : std::string(kArguments) + " /wait:60");
  options.program = BinPath(kStarter);
  ASSERT_TRUE(session.app.Start(options));
  if (c.devicePresent) {
    ASSERT_TRUE(session.device.WaitForTotalBytes(kIntoFirstImage, kExitBoundMs));
  } else {
    ASSERT_TRUE(console.WaitForDialogOpen()) << console.Log();
  }
  ASSERT_TRUE(::SetEvent(go.get()));

  // The starter ends with the program's exit code.
  EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), c.exitCode) << console.Log();
  const std::string log = console.Log();
  EXPECT_NE(log.find(std::string("the starter's console sent ") + c.logged), std::string::npos)
      << log;
  const EndRow& row = EndRowOf(c.end);
  EXPECT_NE(log.find(std::string("unattended update ended: ") + row.logWords), std::string::npos)
      << log;
  if (!c.devicePresent) return;
  EXPECT_NE(log.find(std::string("run ended: ") + row.logWords), std::string::npos) << log;
  EXPECT_NE(console.Report().find("\"exit_code\":6"), std::string::npos) << console.Report();
  // The image in flight went out whole, and nothing after it.
  EXPECT_EQ(session.device.Bytes(), Concat({wire::Request(), wire::OnTheWire(Images()[0])}));
}

INSTANTIATE_TEST_SUITE_P(Starter, ConsoleBreaks, ::testing::ValuesIn(kBreaks),
                         [](const ::testing::TestParamInfo<BreakCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ConsoleClose, CutsTheImageInFlightInTimeForTheEndToBeRecorded) {
  DeviceEmulatorConfig config;
  config.holdAfterBytes = kIntoFirstImage;
  config.holdMs = kNeverMs;
  ConsoleSession console(config);
  UpdateSession& session = console.session;
  ASSERT_TRUE(session.device.Start());
  ASSERT_TRUE(session.app.Start(session.folder.Launch(kArguments)));
  const uidriver::DialogWindow dialog = session.app.WaitForMainDialog();
  ASSERT_TRUE(dialog);
  // The device holds for good once it has taken kIntoFirstImage bytes.
  ASSERT_TRUE(session.device.WaitForTotalBytes(kIntoImage, kExitBoundMs));

  const ULONGLONG closedMs = ::GetTickCount64();
  ASSERT_TRUE(::PostMessageW(dialog.Handle(), ConsoleBreak::kMessage, CTRL_CLOSE_EVENT, 0));
  const std::optional<DWORD> code = session.app.WaitForExit(kExitBoundMs);
  // The system would have ended the process once the handler let go.
  EXPECT_LT(::GetTickCount64() - closedMs, ConsoleBreak::kCloseHoldMs);
  EXPECT_EQ(code, std::optional<DWORD>(6));
  const std::string log = console.Log();
  const EndRow& row = EndRowOf(RunEnd::kConsoleClosed);
  EXPECT_NE(log.find(std::string("run ended: ") + row.logWords), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("unattended update ended: ") + row.logWords), std::string::npos)
      << log;
  EXPECT_NE(console.Report().find("\"exit_code\":6"), std::string::npos) << console.Report();
  EXPECT_LT(session.device.TotalBytes(), wire::OnTheWire(Images()[0]).size());
}

// A redirection into a pipe whose reader has stopped: every write waits.
TEST(ConsoleOutput, NobodyReadingHoldsNeitherTheDialogNorTheUpdate) {
  ConsoleSession console{DeviceEmulatorConfig()};
  UpdateSession& session = console.session;
  const std::string name = "\\\\.\\pipe\\quelvo-unread-" + std::to_string(::GetCurrentProcessId());
  const UniqueHandle reader(::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                               PIPE_TYPE_BYTE | PIPE_WAIT, 1, kOneByteBuffer,
                                               kOneByteBuffer, 0, nullptr));
  ASSERT_TRUE(reader);
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  const UniqueHandle output(
      ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(output);
  ASSERT_TRUE(session.device.Start());
  uidriver::LaunchOptions options = session.folder.Launch(kArguments);
  options.standardOutput = output.get();
  ASSERT_TRUE(session.app.Start(options));

  EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), std::optional<DWORD>(0)) << console.Log();
  Bytes expected = wire::Request();
  for (const Bytes& image : Images()) expected = Concat({expected, wire::OnTheWire(image)});
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_NE(console.Report().find("\"exit_code\":0"), std::string::npos) << console.Report();
}

}  // namespace
