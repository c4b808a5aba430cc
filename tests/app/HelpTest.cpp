// The help command (F1, or the command ID_HELP itself) goes from the dialog
// to the application, which opens the user's guide beside the program.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "app/resource.h"
#include "framework/WinApp.h"
#include "harness/session/ProgramSession.h"
#include "harness/support/TestFiles.h"

namespace {
constexpr char kGuideName[] = "UserGuide.txt";
// Wine's notepad may take a while on a busy machine.
constexpr DWORD kGuideTimeoutMs = 30000;

BOOL CALLBACK FindGuideWindow(HWND window, LPARAM found) {
  const std::optional<std::string> caption = uidriver::ReadWindowText(window);
  if (!::IsWindowVisible(window) || !caption || caption->find("UserGuide") == std::string::npos) {
    return TRUE;
  }
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

bool GuideShown() {
  bool found = false;
  ::EnumWindows(&FindGuideWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

struct HelpCase {
  const char* name;
  UINT message;
  WPARAM wParam;
};

void PrintTo(const HelpCase& c, std::ostream* out) { *out << c.name; }

const HelpCase kCases[] = {
    {"HelpCommand", WM_COMMAND, MAKEWPARAM(ID_HELP, 0)},
    {"F1", WM_HELP, 0},
};

class Help : public ::testing::TestWithParam<HelpCase> {};

TEST_P(Help, OpensTheGuideBesideTheProgram) {
  const HelpCase& c = GetParam();
  if (!ProgramSession::HasDeviceLibrary()) GTEST_SKIP() << kNoDeviceLibrary;
  ASSERT_FALSE(GuideShown());
  ProgramSession session;
  session.folder.AddSampleLangIni();
  ASSERT_TRUE(session.folder.AddDeviceLibrary());
  ASSERT_TRUE(WriteText(session.folder.InProgramFolder(kGuideName), "The user's guide.\r\n"));
  ASSERT_TRUE(session.Start()) << session.FailedStep();

  if (c.message == WM_HELP) {
    // What the system sends for F1: it carries a description of where the
    // key was pressed, so it is sent, never posted.
    HELPINFO info = {};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.hItemHandle = session.dialog.Control(IDCANCEL);
    info.iCtrlId = IDCANCEL;
    DWORD_PTR answer = 0;
    ASSERT_NE(
        ::SendMessageTimeoutW(session.dialog.Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info),
                              SMTO_ABORTIFHUNG, uidriver::kSendTimeoutMs, &answer),
        0);
  } else {
    ASSERT_TRUE(::PostMessageW(session.dialog.Handle(), c.message, c.wParam, 0));
  }
  EXPECT_TRUE(uidriver::WaitUntil(GuideShown, kGuideTimeoutMs));
  EXPECT_TRUE(session.dialog.Exists());
}

INSTANTIATE_TEST_SUITE_P(Ways, Help, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HelpCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
