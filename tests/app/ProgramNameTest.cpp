// Every message box has the program's file name, without ".exe", as its
// caption, in whatever script that name is written: the box before the
// dialog (the usage) and a fatal box before the program ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness/session/UpdateSession.h"
#include "harness/support/TestFiles.h"
#include "text/LangKeys.h"

namespace {
// "Quelvo-更新" in UTF-8: not one of its letters is in a Western code page.
constexpr char kRenamed[] = "Quelvo-\xE6\x9B\xB4\xE6\x96\xB0";

struct NameCase {
  const char* name;
  const char* arguments;
  bool notOurDevice;  // a device whose reply ends the program with a stop box
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

const NameCase kCases[] = {
    {"UsageBox", "/?", false},
    {"FatalBox", "", true},
};

DeviceEmulatorConfig ConfigFor(const NameCase& c) {
  DeviceEmulatorConfig config;
  if (c.notOurDevice) config.reply = std::vector<unsigned char>(10, 'X');
  return config;
}

class ProgramName : public ::testing::TestWithParam<NameCase> {
 protected:
  ProgramName() : session(ConfigFor(GetParam())) {}
  UpdateSession session;
};

TEST_P(ProgramName, IsEveryBoxsCaption) {
  const NameCase& c = GetParam();
  ASSERT_TRUE(CopyInto(session.folder.ProgramPath(), session.folder.ProgramFolder(),
                       std::string(kRenamed) + ".exe"));
  ASSERT_TRUE(session.device.Start());
  uidriver::LaunchOptions launch = session.folder.Launch(c.arguments);
  launch.program = session.folder.InProgramFolder(std::string(kRenamed) + ".exe");
  ASSERT_TRUE(session.app.Start(launch));
  if (c.notOurDevice) {
    session.dialog = session.app.WaitForMainDialog();
    ASSERT_TRUE(session.dialog);
    ASSERT_TRUE(session.WaitForText(IDC_DEVICE_STATUS, session.LangText(lang::kDeviceAttached)));
    ASSERT_TRUE(session.ClickUpdate());
  }
  const uidriver::MessageBoxWindow box = session.app.WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.Caption(), std::string(kRenamed));
  if (c.notOurDevice) {
    EXPECT_EQ(box.Text(), session.LangText(lang::kBoxNotOurDevice));
    EXPECT_EQ(box.Icon(), uidriver::BoxIcon::kStop);
  }
  ASSERT_TRUE(box.PressOk());
  EXPECT_EQ(session.app.WaitForExit(kRunTimeoutMs), 0u);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ProgramName, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
