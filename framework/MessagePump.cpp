#include "framework/MessagePump.h"

bool MessagePump::PumpOnce(HANDLE worker, DWORD waitMs) {
  if (::WaitForSingleObject(worker, 0) == WAIT_OBJECT_0) return true;
  MSG msg;
  // The wide calls, as the dialog's own loop makes them: its windows are
  // wide ones.
  if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!m_keys.HandleDialogMessage(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  } else {
    ::MsgWaitForMultipleObjectsEx(1, &worker, waitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return false;
}
