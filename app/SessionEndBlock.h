#pragma once
// While an image is on its way to the device, the session must not end under
// it: the shutdown screen shows why (the stage's text), and the window
// answers WM_QUERYENDSESSION with FALSE while Blocked.
#include <windows.h>

class SessionEndBlock {
 public:
  SessionEndBlock() = default;
  ~SessionEndBlock() { Unblock(); }
  SessionEndBlock(const SessionEndBlock&) = delete;
  SessionEndBlock& operator=(const SessionEndBlock&) = delete;

  void Block(HWND window, const char* reason);
  void Unblock();
  bool Blocked() const { return m_window != nullptr; }

 private:
  HWND m_window = nullptr;
};
