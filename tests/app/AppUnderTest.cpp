/*
 * Sets up and launches the program under test. The constructor puts a fresh device name into its
 * folder's environment, and Start checks the folder, creates the process and waits for the main
 * dialog, reporting whichever step fails first.
 */
#include "tests/app/AppUnderTest.h"

#include "emulator/DevicePipeNames.h"
#include "harness/uidriver/UniqueName.h"

AppUnderTest::AppUnderTest(uidriver::CurrentFolder current) : m_folder(current) {
  m_folder.SetEnvironment(kDeviceNameVariable, uidriver::UniqueName("quelvo-app-test"));
}

bool AppUnderTest::HasDeviceLibrary() { return uidriver::BinHas(kDeviceLibraryName); }

::testing::AssertionResult AppUnderTest::Start() {
  if (!m_folder.Ready()) return ::testing::AssertionFailure() << "Quelvo.exe was not copied";
  if (!m_process.Start(m_folder.Launch())) {
    return ::testing::AssertionFailure() << "CreateProcess failed: " << m_process.StartError();
  }
  // The result is stored even when it is empty, so Dialog() after a failed start returns that
  // empty window.
  m_dialog = m_process.WaitForMainDialog();
  if (!m_dialog) return ::testing::AssertionFailure() << "the main dialog did not appear";
  return ::testing::AssertionSuccess();
}
