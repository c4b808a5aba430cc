#pragma once
// A window's message map: one table per window class, read top to bottom, the
// first matching row wins. Each row names the message (or the control and
// notification) and the member function that handles it:
//
//   const MessageEntry<CMyDlg> CMyDlg::kMessageMap[] = {
//       OnMessage<&CMyDlg::OnPaint>(WM_PAINT),
//       OnCommand<&CMyDlg::OnUpdateButton>(IDC_UPDATE_BUTTON, BN_CLICKED),
//   };
//
// A handler takes nothing, the wParam, or the wParam and the lParam, each
// converted to the type it declares. What it returns says what happened:
//   void      handled, result 0;
//   bool      true: handled, result 0; false: not handled, so the window's
//             default handling runs;
//   any other the message's result (a handle, a BOOL), handled.
#include <windows.h>

#include <cstddef>
#include <type_traits>

template <class T>
struct MessageEntry {
  // True when the message was handled; then `result` is its result.
  using Handler = bool (*)(T& self, WPARAM wParam, LPARAM lParam, LRESULT& result);
  UINT message;
  UINT controlId;   // WM_COMMAND rows only
  UINT notifyCode;  // WM_COMMAND rows only
  Handler handle;
};

namespace message_map {
template <class Member>
struct MemberOf;
template <class T, class R, class... Args>
struct MemberOf<R (T::*)(Args...)> {
  using Class = T;
  using Returned = R;
};

template <class Value>
LRESULT ToResult(Value value) {
  if constexpr (std::is_pointer_v<Value>) {
    return reinterpret_cast<LRESULT>(value);
  } else {
    return static_cast<LRESULT>(value);
  }
}

// Calls the handler with as many of wParam and lParam as it takes.
template <class T, class R>
R Call(R (T::*handler)(), T& self, WPARAM, LPARAM) {
  return (self.*handler)();
}
template <class T, class R, class A>
R Call(R (T::*handler)(A), T& self, WPARAM wParam, LPARAM) {
  return (self.*handler)(static_cast<A>(wParam));
}
template <class T, class R, class A, class B>
R Call(R (T::*handler)(A, B), T& self, WPARAM wParam, LPARAM lParam) {
  return (self.*handler)(static_cast<A>(wParam), static_cast<B>(lParam));
}

template <auto Handler>
bool Invoke(typename MemberOf<decltype(Handler)>::Class& self, WPARAM wParam, LPARAM lParam,
            LRESULT& result) {
  using Returned = typename MemberOf<decltype(Handler)>::Returned;
  result = 0;
  if constexpr (std::is_void_v<Returned>) {
    Call(Handler, self, wParam, lParam);
    return true;
  } else if constexpr (std::is_same_v<Returned, bool>) {
    return Call(Handler, self, wParam, lParam);
  } else {
    result = ToResult(Call(Handler, self, wParam, lParam));
    return true;
  }
}
}  // namespace message_map

template <auto Handler>
constexpr MessageEntry<typename message_map::MemberOf<decltype(Handler)>::Class> OnMessage(
    UINT message) {
  return {message, 0, 0, &message_map::Invoke<Handler>};
}

template <auto Handler>
constexpr MessageEntry<typename message_map::MemberOf<decltype(Handler)>::Class> OnCommand(
    UINT controlId, UINT notifyCode) {
  return {WM_COMMAND, controlId, notifyCode, &message_map::Invoke<Handler>};
}

// Runs the first row that matches; false when none does or its handler left
// the message to the default handling.
template <class T, size_t N>
bool DispatchMessageMap(const MessageEntry<T> (&map)[N], T& self, UINT message, WPARAM wParam,
                        LPARAM lParam, LRESULT& result) {
  for (const MessageEntry<T>& entry : map) {
    if (entry.message != message) continue;
    if (message == WM_COMMAND &&
        (entry.controlId != LOWORD(wParam) || entry.notifyCode != HIWORD(wParam))) {
      continue;
    }
    return entry.handle(self, wParam, lParam, result);
  }
  return false;
}
