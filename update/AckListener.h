#pragma once
// The identification reply listener: reads the device's 10-byte reply on
// "PIPE01" into a slot of its own and marks it identified when the reply
// begins with 'T'. Started right after the identification request has been
// written (update/Identification.h); returns 1.
//
// The slot is shared by the listener and the one who started it, and freed
// by whichever lets go last: a listener left behind (stuck inside the device
// library) writes only into its own slot, never into a later run's.
#include <windows.h>

#include <atomic>
#include <memory>

#include "base/UniqueResource.h"

class PipeCalls;

constexpr DWORD kAckReplySize = 10;

struct ListenerSlot {
  // Set by the starter: the listener ends at once, its pipe closed.
  std::atomic<LONG> stop{0};
  // Set by the listener as its last store when its reply began with 'T'.
  std::atomic<LONG> identified{0};
  // Read by the starter only once the listener has ended.
  BYTE reply[kAckReplySize] = {};
  // When the reply came (GetTickCount64), 0 when none came.
  ULONGLONG repliedAtMs = 0;
  // The calls beneath the listener's deadlines; nullptr: the real ones.
  PipeCalls* calls = nullptr;
};

// Starts a listener on `slot`; an empty handle when no thread could be had.
UniqueHandle StartAckListener(const std::shared_ptr<ListenerSlot>& slot);

// The thread's procedure: `param` is a heap-held std::shared_ptr<ListenerSlot>
// that the listener takes over and lets go as it returns.
UINT __cdecl AckListenerThread(LPVOID param);
