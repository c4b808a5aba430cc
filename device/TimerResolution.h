#pragma once
// Asks for a one-millisecond system timer while the program waits on the
// device, so that a wait of one millisecond lasts one and not a whole timer
// tick (15.6 ms on a stock Windows). Held from Begin until End or
// destruction; End also before ExitProcess, which runs no destructor.
#include <windows.h>

class TimerResolution {
 public:
  TimerResolution() = default;
  ~TimerResolution() { End(); }
  TimerResolution(const TimerResolution&) = delete;
  TimerResolution& operator=(const TimerResolution&) = delete;

  void Begin();
  void End();
  bool Held() const { return m_held; }

  static constexpr UINT kMilliseconds = 1;

 private:
  bool m_held = false;
};
