// DesktopKeeper.exe: keeps Wine's desktop process alive while tests run.
// Wine closes its desktop a moment after the last program that used it has
// gone, and the next program to open a window starts it anew with that
// program's output handles; a test runner then waits for the desktop to
// close again before it counts that test as done, which can take minutes.
// Started once beside the wineserver with no output of its own, this program
// uses the desktop until the server is stopped.
#include <windows.h>

int main() {
  // Using the desktop window attaches this process to the desktop.
  if (!::GetDesktopWindow()) return 1;
  ::Sleep(INFINITE);
  return 0;
}
