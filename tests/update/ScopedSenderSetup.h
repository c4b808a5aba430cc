#pragma once
// Puts a sender setup in force for the senders a test starts, and the one
// that was in force back when the test ends.
#include "update/SharedState.h"

class ScopedSenderSetup {
 public:
  explicit ScopedSenderSetup(const SenderSetup& setup) : m_former(g_senderSetup) {
    g_senderSetup = setup;
  }
  ~ScopedSenderSetup() { g_senderSetup = m_former; }
  ScopedSenderSetup(const ScopedSenderSetup&) = delete;
  ScopedSenderSetup& operator=(const ScopedSenderSetup&) = delete;

 private:
  SenderSetup m_former;
};
