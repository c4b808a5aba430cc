// One copy at a time: a second copy, from another folder and beside a device
// of its own, ends at once and never reaches that device; without arguments
// it brings the first copy's window to the front, with /auto it says so in
// its exit code. A name held with no window to show says so in a box; a name
// taken by an object of another kind keeps no copy from running.
#include <gtest/gtest.h>

#include <string>

#include "harness/session/LangTexts.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/support/TestFiles.h"
#include "harness/uidriver/RefusedStart.h"
#include "text/LangKeys.h"
#include "unattended/OneCopy.h"
#include "update/UpdateStages.h"

namespace {

struct SecondCopyCase {
  const char* name;
  const char* arguments;
  DWORD exitCode;
  bool bringsTheFirstToTheFront;
};

void PrintTo(const SecondCopyCase& c, std::ostream* out) { *out << c.name; }

constexpr char kInstallerLog[] = "Prossel.log";

const SecondCopyCase kCases[] = {
    {"WithoutArguments", "", 0, true},
    {"Unattended", "/auto /wait:0", 8, false},
};

constexpr int kWindowWidth = 200;
constexpr int kWindowHeight = 100;

// A window of the test's own in front, so that the first copy's coming to
// the front shows.
class ForegroundWindow {
 public:
  ForegroundWindow()
      : m_window(::CreateWindowExA(0, "STATIC", "in front", WS_POPUP | WS_VISIBLE, 0, 0,
                                   kWindowWidth, kWindowHeight, nullptr, nullptr, nullptr,
                                   nullptr)) {
    ::SetForegroundWindow(m_window);
  }
  ~ForegroundWindow() { ::DestroyWindow(m_window); }
  ForegroundWindow(const ForegroundWindow&) = delete;
  ForegroundWindow& operator=(const ForegroundWindow&) = delete;

  HWND Handle() const { return m_window; }

 private:
  HWND m_window;
};

class SecondCopy : public ::testing::TestWithParam<SecondCopyCase> {};

TEST_P(SecondCopy, EndsWithoutTouchingItsDevice) {
  const SecondCopyCase& c = GetParam();
  UpdateSession first;
  ASSERT_TRUE(first.Start()) << first.FailedStep();

  // Everything it would need to update a device of its own.
  UpdateSession second;
  second.AddStageFile(kFirstStage, MakeImage(100, 1));
  ASSERT_TRUE(second.device.Start());
  ForegroundWindow other;
  ASSERT_EQ(::GetForegroundWindow(), other.Handle());

  ASSERT_TRUE(second.app.Start(second.folder.Launch(c.arguments)));
  EXPECT_EQ(second.app.WaitForExit(kRunTimeoutMs), c.exitCode);
  for (DevicePipe pipe : {DevicePipe::kPresence, DevicePipe::kOut, DevicePipe::kIn}) {
    EXPECT_EQ(second.device.OpenCount(pipe), 0u);
  }
  EXPECT_FALSE(FileExists(second.folder.InCurrentFolder(kInstallerLog)));
  if (c.bringsTheFirstToTheFront) {
    EXPECT_TRUE(
        uidriver::WaitUntil([&] { return ::GetForegroundWindow() == first.dialog.Handle(); }));
  }
  EXPECT_TRUE(first.app.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondCopy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SecondCopyCase>& info) {
                           return std::string(info.param.name);
                         });

// The name held by this test, which has no window of the program's: as a
// copy of another user's on another desktop would hold it, or any program
// that took the name.
enum class Holder { kMutex, kEvent };

struct HeldNameCase {
  const char* name;
  Holder holder;
  const char* arguments;
  bool runs;        // the dialog opens as if no copy ran
  bool saysItRuns;  // a box says another copy runs
  DWORD exitCode;   // when it does not run
};

void PrintTo(const HeldNameCase& c, std::ostream* out) { *out << c.name; }

const HeldNameCase kHeldNames[] = {
    {"MutexWithoutArguments", Holder::kMutex, "", false, true, 0},
    {"MutexUnattended", Holder::kMutex, "/auto /wait:0", false, false, 8},
    {"EventWithoutArguments", Holder::kEvent, "", true, false, 0},
};

class HeldName : public ::testing::TestWithParam<HeldNameCase> {};

TEST_P(HeldName, NeverEndsInSilence) {
  const HeldNameCase& c = GetParam();
  UniqueHandle held(c.holder == Holder::kMutex
                        ? ::CreateMutexA(nullptr, TRUE, kOneCopyMutexName)
                        : ::CreateEventA(nullptr, TRUE, FALSE, kOneCopyMutexName));
  ASSERT_TRUE(held);
  ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a copy runs";

  UpdateSession session;
  ASSERT_TRUE(session.device.Start());
  ASSERT_TRUE(session.app.Start(session.folder.Launch(c.arguments)));
  if (c.runs) {
    EXPECT_TRUE(session.app.WaitForMainDialog());
    return;
  }
  const uidriver::RefusedStart end =
      uidriver::AwaitRefusedStart(session.app, c.saysItRuns, kRunTimeoutMs);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.sawBox, c.saysItRuns);
  if (c.saysItRuns) {
    EXPECT_EQ(end.boxText, session.LangText(lang::kBoxAlreadyRunning));
  }
  EXPECT_FALSE(end.dialogBesideBox);
  EXPECT_EQ(end.exitCode, c.exitCode);
  EXPECT_EQ(session.device.OpenCount(DevicePipe::kPresence), 0u);
}

INSTANTIATE_TEST_SUITE_P(Starts, HeldName, ::testing::ValuesIn(kHeldNames),
                         [](const ::testing::TestParamInfo<HeldNameCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
