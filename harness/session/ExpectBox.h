#pragma once
// For GoogleTest cases only (the harness's libraries do not link it): the one
// message box the program must show, checked and closed with OK.
#include <gtest/gtest.h>

#include <string>

#include "harness/session/ProgramTexts.h"
#include "harness/uidriver/AppProcess.h"

// Waits up to `timeoutMs` for the box, checks its caption, text and icon,
// presses OK and waits for it to close.
inline void ExpectBox(const uidriver::AppProcess& app, const std::string& text,
                      uidriver::BoxIcon icon, DWORD timeoutMs = uidriver::kDefaultTimeoutMs) {
  uidriver::MessageBoxWindow box = app.WaitForMessageBox(timeoutMs);
  ASSERT_TRUE(box) << "no message box for: " << text;
  EXPECT_EQ(box.Caption(), kBoxCaption);
  EXPECT_EQ(box.Text(), text);
  EXPECT_EQ(box.Icon(), icon);
  box.PressOk();
  EXPECT_TRUE(box.WaitUntilClosed(uidriver::kDefaultTimeoutMs));
}
