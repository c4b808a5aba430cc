// Without ZumelUSB.dll every probe reports it in a message box, but never more
// than one box at a time; once it is closed, the next probe shows it again.
#include <gtest/gtest.h>

#include "harness/session/ProgramSession.h"
#include "harness/session/ProgramTexts.h"

namespace {

using uidriver::BoxIcon;
using uidriver::MessageBoxWindow;

// Many probe periods: held-back probes would show further boxes by then.
constexpr DWORD kHeldProbesObservationMs = 3000;

TEST(MissingLibrary, OneBoxAtATimeAndAgainAfterOk) {
  ProgramSession session;
  session.folder.AddSampleLangIni();
  ASSERT_TRUE(session.Start()) << session.FailedStep();

  MessageBoxWindow box = session.app.WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.Caption(), std::string(kBoxCaption));
  EXPECT_EQ(box.Text(), std::string(kLibraryUnloaded));
  EXPECT_EQ(box.Icon(), BoxIcon::kExclamation);
  const auto status = session.dialog.ControlText(IDC_DEVICE_STATUS);

  EXPECT_FALSE(
      uidriver::WaitUntil([&] { return session.app.MessageBoxes().size() != 1 || !box.Exists(); },
                          kHeldProbesObservationMs))
      << "boxes open: " << session.app.MessageBoxes().size();
  EXPECT_EQ(session.dialog.ControlText(IDC_DEVICE_STATUS), status);

  ASSERT_TRUE(box.PressOk());
  ASSERT_TRUE(box.WaitUntilClosed());
  MessageBoxWindow next = session.app.WaitForMessageBox();
  ASSERT_TRUE(next);
  EXPECT_NE(next.Handle(), box.Handle());
  EXPECT_EQ(next.Text(), std::string(kLibraryUnloaded));
  EXPECT_EQ(session.app.MessageBoxes().size(), 1u);
}

}  // namespace
