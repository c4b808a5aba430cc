// A device that stops taking data must not leave the run waiting for good,
// nor see anything written twice, nor be told its image was sent.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/resource.h"
#include "harness/session/LangTexts.h"
#include "harness/session/ProgramTexts.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "text/LangKeys.h"

TEST(UpdateFaults, AStalledDeviceFailsTheStageWithoutClaimingItWasSent) {
  // Larger than the pipe's buffer, so writes pend once the device stops reading.
  const Bytes firmware = MakeImage(200 * wire::kChunkBytes, 31);
  const Bytes pictures = MakeImage(wire::kChunkBytes, 32);
  DeviceEmulatorConfig config;
  // Stalls in the middle of the payload.
  config.stallAfterBytes =
      wire::Request().size() + wire::kStartCommandBytes + 5 * wire::kChunkBytes;
  UpdateSession session(config);
  session.AddStageFile(kFirstStage, firmware);
  session.AddStageFile(kSecondStage, pictures);
  ASSERT_TRUE(session.Start());

  session.ClickUpdate();
  uidriver::MessageBoxWindow box = session.app.WaitForMessageBox(kRunTimeoutMs);
  ASSERT_TRUE(box);
  EXPECT_EQ(box.Text(), std::string(kDownloadFailed));
  EXPECT_EQ(box.Icon(), uidriver::BoxIcon::kStop);
  EXPECT_NE(session.Text(IDC_RESULT_TEXT), SampleText(lang::kImageSent));
  box.PressOk();
  EXPECT_TRUE(box.WaitUntilClosed(uidriver::kDefaultTimeoutMs));

  // What arrived is a prefix of the image, nothing doubled, and the next
  // stage never started.
  session.device.Resume();
  ::Sleep(1000);
  const Bytes got = session.device.Bytes();
  const Bytes full = Concat({wire::Request(), wire::OnTheWire(firmware)});
  ASSERT_LE(got.size(), full.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), full.begin()));
  EXPECT_TRUE(session.app.IsRunning());
}
