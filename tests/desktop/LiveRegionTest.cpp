// The live setting goes to the system's property service as UI Automation
// reads it (a stand-in service records it, since Wine's does not keep it),
// and a line is announced only when its text changes to a new one.
#include "desktop/LiveRegion.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/session/AccessibilityReference.h"

namespace {

using accessibility::kLiveRegionChanged;
using accessibility::kLiveSetting;
using accessibility::kPolite;

struct SetCall {
  HWND window;
  DWORD object;
  DWORD child;
  GUID property;
  VARTYPE type;
  LONG value;
};

// Records SetHwndProp; every other method is refused.
class FakePropServices final : public IAccPropServices {
 public:
  // The fixed answer that every SetHwndProp returns, so a test can have the service accept with
  // S_OK or refuse with an error code.
  explicit FakePropServices(HRESULT answer) : m_answer(answer) {}
  std::vector<SetCall> calls;

  // Refuses every interface and nulls the out pointer, and the reference counts stay at 1, because
  // the fake lives on the test's stack and is never freed through its count.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int,
                                          IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetHwndProp(HWND window, DWORD object, DWORD child, MSAAPROPID property,
                                        VARIANT value) override {
    // Keeps the variant's type and its long member whatever the type is, so the test must check
    // the type before trusting the value.
    calls.push_back({window, object, child, property, value.vt, value.lVal});
    return m_answer;
  }
  HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND, DWORD, DWORD, MSAAPROPID, LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int,
                                              IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND, DWORD, DWORD, const MSAAPROPID*, int) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*,
                                                        DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int,
                                               IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*,
                                                         DWORD*) override {
    return E_NOTIMPL;
  }

 private:
  HRESULT m_answer;
};

// Each test gets its own hidden popup STATIC window, created in SetUp and destroyed in TearDown,
// as a real HWND for MarkPolite and SetText to act on.
class Line : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
  }
  void TearDown() override { ::DestroyWindow(m_window); }
  HWND m_window = nullptr;
};

TEST_F(Line, IsMarkedPoliteForItsClientObject) {
  FakePropServices services(S_OK);
  EXPECT_TRUE(LiveRegion::MarkPolite(&services, m_window));
  // Exactly one call: marking the line must set the live setting once, with no second property.
  ASSERT_EQ(services.calls.size(), 1u);
  const SetCall& call = services.calls[0];
  EXPECT_EQ(call.window, m_window);
  EXPECT_EQ(call.object, static_cast<DWORD>(OBJID_CLIENT));
  EXPECT_EQ(call.child, static_cast<DWORD>(CHILDID_SELF));
  EXPECT_TRUE(::IsEqualGUID(call.property, kLiveSetting));
  EXPECT_EQ(call.type, VT_I4);
  EXPECT_EQ(call.value, kPolite);
}

TEST_F(Line, ARefusingOrMissingServiceIsToleratedAndSaidSo) {
  FakePropServices refusing(E_NOTIMPL);
  // The refusing service still records the call, so MarkPolite did ask and then reported the error
  // as false.
  EXPECT_FALSE(LiveRegion::MarkPolite(&refusing, m_window));
  EXPECT_EQ(refusing.calls.size(), 1u);
  // With no service at all, MarkPolite returns false instead of failing.
  EXPECT_FALSE(LiveRegion::MarkPolite(nullptr, m_window));
}

// The WinEvent callback takes no context pointer, so events are gathered in a global that each
// test clears before it sets its hook.
std::vector<HWND> g_announced;

// Only events about the client object count, which keeps events about other objects out of the
// tally.
void CALLBACK Record(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
  if (object == OBJID_CLIENT) g_announced.push_back(window);
}

// Out-of-context events reach the hooking thread through its message queue, so the queue is
// drained before counting. The result is the running total since the test began, not the count for
// this one call.
size_t AnnouncedAfter(HWND window, const char* text) {
  LiveRegion::SetText(window, text);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  return g_announced.size();
}

TEST_F(Line, IsAnnouncedOnlyWhenItsTextChangesToANewOne) {
  g_announced.clear();
  // The hook covers only the live-region-changed event and only this process.
  HWINEVENTHOOK hook = ::SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, &Record,
                                         ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(AnnouncedAfter(m_window, "Device attached."), 1u);
  // Trace: "Device attached." is new, so the total goes from 0 to 1; the same text again stays at
  // 1; the empty text stays at 1; the text again differs from the empty one before it, so the
  // total is 2.
  EXPECT_EQ(AnnouncedAfter(m_window, "Device attached."), 1u);
  EXPECT_EQ(AnnouncedAfter(m_window, ""), 1u);
  EXPECT_EQ(AnnouncedAfter(m_window, "Device attached."), 2u);
  ::UnhookWinEvent(hook);
  // Every recorded event must name the test's own window.
  for (HWND window : g_announced) EXPECT_EQ(window, m_window);
}

}  // namespace
