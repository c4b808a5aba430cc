/*
 * Holds an ITaskbarList3 reached once the shell announces the button, and sets the button's
 * progress state and value through it. Each setter first checks that the interface is there.
 */
#include "desktop/TaskbarProgress.h"

namespace {
constexpr char kButtonCreated[] = "TaskbarButtonCreated";
}  // namespace

UINT TaskbarProgress::ButtonCreatedMessage() {
  // Registering the same name always yields the same message number, so the static keeps the first
  // result.
  static const UINT message = ::RegisterWindowMessageA(kButtonCreated);
  return message;
}

void TaskbarProgress::Attach(HWND window) {
  ITaskbarList3* taskbar = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar)))) {
    return;
  }
  m_taskbar.reset(taskbar);
  if (FAILED(m_taskbar.get()->HrInit())) {
    m_taskbar.reset();
    return;
  }
  m_window = window;
}

void TaskbarProgress::Show(int position, int range) {
  // Example: position 1200 of range 1000 shows 1000 of 1000, and -5 shows 0.
  if (!m_taskbar || range <= 0) return;
  // Past the range the bar shows full; so does the button.
  const int shown = position < 0 ? 0 : (position > range ? range : position);
  m_taskbar.get()->SetProgressState(m_window, TBPF_NORMAL);
  m_taskbar.get()->SetProgressValue(m_window, static_cast<ULONGLONG>(shown),
                                    static_cast<ULONGLONG>(range));
}

void TaskbarProgress::ShowError() {
  if (m_taskbar) m_taskbar.get()->SetProgressState(m_window, TBPF_ERROR);
}

void TaskbarProgress::Clear() {
  if (m_taskbar) m_taskbar.get()->SetProgressState(m_window, TBPF_NOPROGRESS);
}
