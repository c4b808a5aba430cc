// A switch the program does not know, added by a shortcut or a launcher:
// the dialog opens as without it and the log says what was passed over.
// (With /auto the same word ends the run with its exit code: the bench
// loop's tests hold that.)
#include <gtest/gtest.h>

#include <string>

#include "app/resource.h"
#include "harness/session/UpdateSession.h"
#include "harness/support/TestFiles.h"

namespace {
constexpr char kLogName[] = "run.log";

TEST(UnknownSwitch, WithoutAutoOpensTheDialogAndIsLogged) {
  UpdateSession session;
  ASSERT_TRUE(session.device.Start());
  ASSERT_TRUE(session.app.Start(session.folder.Launch(std::string("/nosplash /log:") + kLogName)));
  session.dialog = session.app.WaitForMainDialog();
  ASSERT_TRUE(session.dialog);
  EXPECT_FALSE(session.app.FindMessageBox());
  ASSERT_TRUE(session.dialog.Click(IDCANCEL));
  EXPECT_EQ(session.app.WaitForExit(kRunTimeoutMs), 0u);
  EXPECT_NE(ReadText(session.folder.InCurrentFolder(kLogName)).find("passed over: /nosplash"),
            std::string::npos);
}

}  // namespace
