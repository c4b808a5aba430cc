#pragma once
// Figure 9, the service bench: the program started once with /auto /repeat
// and the session's emulated device detached and attached again for every
// device, as an operator swaps devices. It times each attach to the first
// start command the device receives, and reads the program's handles, GDI
// and USER objects and private bytes after an early device and after the
// last, to show whether a long day in one process stays flat. With
// `notify`, each attach is followed by the device-change notification that
// Windows broadcasts to every top-level window when a device arrives. After
// the last device it reads the program's processor time while it waits for
// the next.
#include <string>

#include "bench/ResultTable.h"
#include "harness/session/UpdateSession.h"

class RepeatBench {
 public:
  RepeatBench(UpdateSession& session, ResultTable& table) : m_session(session), m_table(table) {}

  // `devices` in one process, the holdings read after device `firstGauged`
  // and after the last.
  bool Run(unsigned devices, unsigned firstGauged, bool notify);

 private:
  UpdateSession& m_session;
  ResultTable& m_table;
};
