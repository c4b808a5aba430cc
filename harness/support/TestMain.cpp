// The main of every test program: GoogleTest's, with a watchdog that ends a
// case which runs past its limit and names it (see CaseWatchdog).
#include <cstdio>

#include "harness/support/CaseWatchdog.h"

int main(int argc, char** argv) {
  // Unbuffered, so that everything a case printed before it hung is out
  // when the watchdog ends the program.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ::testing::InitGoogleTest(&argc, argv);
  CaseWatchdog watchdog(CaseWatchdog::LimitFromEnvironmentMs());
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(&watchdog);
  const int result = RUN_ALL_TESTS();
  // The listeners own what they hold; this one lives on the stack.
  listeners.Release(&watchdog);
  return result;
}
