#pragma once
// "Call this now, that at the end": something the program asks of the
// system for a while and must give back (the system awake, a finer timer, a
// session that may not end). One traits type per kind names both calls, as
// UniqueResource's traits name the release:
//   struct Traits {
//     using State = ...;            // what the end call needs
//     static State None();          // nothing held
//     static State Begin(args...);  // None() when the system refused
//     static void End(State held);
//   };
// The end call runs once for each begin that took: at End, at the next
// Begin, or when the owner goes. The owner is used from one thread.
#include <utility>

template <class Traits>
class HeldState {
 public:
  using State = typename Traits::State;

  HeldState() = default;
  ~HeldState() { End(); }
  HeldState(const HeldState&) = delete;
  HeldState& operator=(const HeldState&) = delete;

  // Gives back what is held, then asks anew; false when the system refused.
  template <class... Args>
  bool Begin(Args&&... args) {
    End();
    m_state = Traits::Begin(std::forward<Args>(args)...);
    return Held();
  }
  void End() {
    if (Held()) Traits::End(std::exchange(m_state, Traits::None()));
  }
  bool Held() const { return m_state != Traits::None(); }

 private:
  State m_state = Traits::None();
};
