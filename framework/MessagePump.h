#pragma once
// Dispatches this thread's messages while a worker runs, as the dialog's own
// loop would: the dialog repaints, its timers tick and the worker's calls on
// its controls complete. Between messages it sleeps until one arrives or the
// worker ends, instead of spinning a core the worker needs.
#include <windows.h>

class MessagePump {
 public:
  // The dialog's own handling of a message taken off the queue (its keys:
  // Escape, Enter, Tab); false leaves it to the pump.
  class Keys {
   public:
    virtual bool HandleDialogMessage(MSG& msg) = 0;

   protected:
    ~Keys() = default;
  };

  explicit MessagePump(Keys& keys) : m_keys(keys) {}

  // Dispatches one waiting message, or sleeps until one arrives, `worker`
  // ends or `waitMs` pass. True once `worker` has ended.
  bool PumpOnce(HANDLE worker, DWORD waitMs);

 private:
  Keys& m_keys;
};
