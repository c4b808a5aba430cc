// One copy at a time: a second copy, from another folder and beside a device
// of its own, ends at once and never reaches that device; without arguments
// it brings the first copy's window to the front, with /auto it says so in
// its exit code.
#include <gtest/gtest.h>

#include <string>

#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/support/TestFiles.h"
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

}  // namespace
