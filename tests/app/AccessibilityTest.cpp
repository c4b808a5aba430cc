// What a screen reader hears of an update, from another process as it would:
// an out-of-context event hook on the program, and the bar's accessible
// object asked through AccessibleObjectFromWindow.
#include <windows.h>
// windows.h must come first.
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resource.h"
#include "framework/ComApartment.h"
#include "harness/session/AccessibilityReference.h"
#include "harness/session/LangTexts.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "text/LangKeys.h"

namespace {

using accessibility::kAccessibleId;
using accessibility::kLiveRegionChanged;
using accessibility::kProgressBarRole;
using accessibility::kValueChange;
// How long each wait sleeps for input before the messages are pumped and the condition checked
// again.
constexpr DWORD kPumpSliceMs = 20;
// Pumping after the run finished, so events raised by its last updates still arrive before the
// hook goes.
constexpr DWORD kSettleMs = 500;

struct Event {
  DWORD event;
  HWND window;
  LONG object;
};

// Global because the hook callback gets no context; out-of-context events are delivered to the
// hooking thread as it pumps, so only this thread touches it.
std::vector<Event> g_events;

void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
  g_events.push_back({event, window, object});
}

// Events reach an out-of-context hook as messages: the waits pump.
template <class Condition>
bool PumpUntil(Condition condition, DWORD timeoutMs) {
  // The condition is tested after each drain, so one already true returns at once; false only
  // after the deadline passes.
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    if (condition()) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kPumpSliceMs, QS_ALLINPUT);
  }
}

// Only events for the window's client object count, the one the bar's accessible object is asked
// for below.
size_t CountOf(DWORD event, HWND window) {
  size_t count = 0;
  for (const Event& e : g_events) {
    if (e.event == event && e.window == window && e.object == OBJID_CLIENT) ++count;
  }
  return count;
}

// Takes ownership of text, freeing it after the copy; a null BSTR gives an empty string, and
// SysStringLen keeps embedded nulls.
std::wstring TakeBstr(BSTR text) {
  std::wstring copy = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return copy;
}

TEST(Accessibility, ARunIsAnnouncedAndTheBarTellsRoleNameAndValue) {
  ComApartment apartment;
  UpdateSession session;
  const Bytes firmware = MakeImage(3 * wire::kChunkBytes, 1);
  const Bytes data = MakeImage(2 * wire::kChunkBytes, 2);
  session.AddStageFile(kFirstStage, firmware);
  session.AddStageFile(kLastStage, data);
  ASSERT_TRUE(session.Start()) << session.FailedStep();

  // Cleared before hooking, so no earlier test's events are counted.
  g_events.clear();
  // Every event id from kValueChange to kLiveRegionChanged, from any thread of the program's
  // process.
  HWINEVENTHOOK hook = ::SetWinEventHook(kValueChange, kLiveRegionChanged, nullptr, &Record,
                                         session.app.Id(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  const HWND stageLine = session.dialog.Control(IDC_STAGE_TEXT);
  const HWND resultLine = session.dialog.Control(IDC_RESULT_TEXT);
  const HWND bar = session.dialog.Control(IDC_PROGRESS);

  const std::string complete = SampleText(lang::kUpdateComplete);
  ASSERT_TRUE(session.ClickUpdate());
  const bool finished = PumpUntil(
      [&] { return session.dialog.ControlText(IDC_STAGE_TEXT) == complete; }, kRunTimeoutMs);
  // A condition never true makes this a plain pump for kSettleMs.
  PumpUntil([] { return false; }, kSettleMs);
  ::UnhookWinEvent(hook);
  // Asserted only after unhooking, so a failed run does not leave the hook installed.
  ASSERT_TRUE(finished);
  EXPECT_EQ(session.device.Bytes(),
            Concat({wire::Request(), wire::OnTheWire(firmware), wire::OnTheWire(data)}));

  // Each stage's line and the closing one; the result line at least once.
  EXPECT_GE(CountOf(kLiveRegionChanged, stageLine), 3u);
  EXPECT_GE(CountOf(kLiveRegionChanged, resultLine), 1u);
  EXPECT_GE(CountOf(kValueChange, bar), 2u);

  IAccessible* raw = nullptr;
  ASSERT_EQ(::AccessibleObjectFromWindow(bar, static_cast<DWORD>(OBJID_CLIENT), kAccessibleId,
                                         reinterpret_cast<void**>(&raw)),
            S_OK);
  UniqueComInterface<IAccessible> accessible(raw);
  // CHILDID_SELF asks about the bar itself, not one of its children.
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  ::VariantInit(&role);
  ASSERT_EQ(accessible.get()->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.vt, VT_I4);
  EXPECT_EQ(role.lVal, kProgressBarRole);
  BSTR value = nullptr;
  ASSERT_EQ(accessible.get()->get_accValue(self, &value), S_OK);
  // The bar ends full, and its name is the stage line's completion text.
  EXPECT_EQ(TakeBstr(value), L"100%");
  BSTR name = nullptr;
  ASSERT_EQ(accessible.get()->get_accName(self, &name), S_OK);
  EXPECT_EQ(TakeBstr(name), Wide(complete));
}

}  // namespace
