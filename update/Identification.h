#pragma once
// The identification handshake of an update run: the request "!" is written
// on "PIPE00", and right after it a listener (update/AckListener.h) opens
// "PIPE01" and reads the reply, for a device may arm its reply only once it
// has the request. Meanwhile this thread goes on dispatching the dialog's
// messages. A listener that does not end when told, stuck inside the device
// library, is never killed: it is left behind with its own reply buffer.
#include <windows.h>

#include <memory>

#include "base/UniqueResource.h"
#include "framework/MessagePump.h"
#include "update/AckListener.h"

// The identification request, written alone on "PIPE00".
constexpr char kIdentificationRequest = '!';
constexpr DWORD kIdentificationPollBudget = 1000;

class Identification {
 public:
  enum class Verdict {
    kIdentified,    // the reply began with 'T'
    kNotOurDevice,  // another reply, or none within the limit
    kNoReply,       // the listener did not end when told: left behind
    kNoThread,      // no thread for the listener
    kClosed,        // a close came meanwhile
  };

  // How long the reply is waited for, by the clock: long enough for a slow
  // library or a busy bus, short enough that a silent device is called so
  // soon. A device that answers at once is not kept waiting.
  static constexpr DWORD kReplyLimitMs = 3000;
  // A told listener ends within milliseconds; one that has not after this
  // long is stuck inside the library.
  static constexpr DWORD kListenerStopLimitMs = 2000;

  // `closeRequested` is read between messages. `calls`: beneath the
  // listener's deadlines; nullptr: the real ones.
  Identification(MessagePump& pump, const bool& closeRequested, PipeCalls* calls = nullptr)
      : m_pump(pump), m_closeRequested(closeRequested), m_calls(calls) {}

  // Writes the request on `pipe` ("PIPE00", closed here), listens and waits
  // for the reply.
  Verdict Run(UniqueHandle pipe);

  // The reply as the listener received it; valid after kIdentified.
  const BYTE* Reply() const { return m_slot->reply; }
  static constexpr DWORD kReplySize = kAckReplySize;
  // From the request's write to the reply, in milliseconds.
  DWORD ReplyMs() const { return m_replyMs; }

 private:
  // Dispatches messages until `listener` ends, `untilMs` (GetTickCount64)
  // or, with `untilClosed`, a close. True once it has ended.
  bool PumpUntil(HANDLE listener, ULONGLONG untilMs, bool untilClosed);

  MessagePump& m_pump;
  const bool& m_closeRequested;
  PipeCalls* m_calls;
  std::shared_ptr<ListenerSlot> m_slot;
  DWORD m_replyMs = 0;
};
