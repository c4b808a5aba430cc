#pragma once
// Ctrl+C, Ctrl+Break and the closing of the console the program attached to
// (records/ParentConsole.h) reach every process on that console. The
// system's own handling ends the process on the spot: half an image on the
// device, nothing recorded, an exit code no script knows. While a
// ConsoleBreak is begun, each of them is posted to the dialog instead, as a
// close request. A closed console ends its processes a few seconds after
// telling them, whatever they answer: for that one the handler holds the
// system back until the program has recorded its end, and the dialog ends
// an image still in flight before then (kCloseCutMs).
#include <windows.h>

class ConsoleBreak {
 public:
  // After a console close, the dialog waits this long for the image in
  // flight before it cuts the write: the system ends the process some 5 s
  // after the close, and the end must be recorded before.
  static constexpr UINT kCloseCutMs = 1500;
  // How long the handler holds a console close back, at most.
  static constexpr DWORD kCloseHoldMs = 4000;
  // Posted to the window, the event (CTRL_C_EVENT, CTRL_BREAK_EVENT,
  // CTRL_CLOSE_EVENT) its wParam.
  static constexpr UINT kMessage = WM_APP + 2;

  ConsoleBreak() = default;
  ConsoleBreak(const ConsoleBreak&) = delete;
  ConsoleBreak& operator=(const ConsoleBreak&) = delete;
  ~ConsoleBreak();

  // From now on the console's events are taken over: before the console is
  // attached, so that none ends the process. One at a time in a process.
  bool Begin();
  // They are posted to `window` as kMessage, one that came before at once.
  void SendTo(HWND window);
  // The program has recorded its end: a console close held back lets the
  // process go. The process itself ends with its own exit code.
  void ProgramEnded();

  // The event as the run log names it: "Ctrl+C", "Ctrl+Break", "its close".
  static const char* NameOf(WPARAM event);

  // What the system calls on a thread of its own, for the tests to call as
  // it does: TRUE for the events taken over here.
  static BOOL WINAPI Handle(DWORD event);
};
