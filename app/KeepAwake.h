#pragma once
// Keeps the system from going to sleep while an update runs: a sleep in the
// middle of an image leaves the device with half of it. The display may still
// turn off. Held by the thread that runs the update; released on every way
// out of the run.
class KeepAwake {
 public:
  KeepAwake() = default;
  ~KeepAwake() { Release(); }
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  void Hold();
  void Release();
  bool Held() const { return m_held; }

 private:
  bool m_held = false;
};
