#pragma once
// What the progress bar tells accessibility clients (screen readers): its
// role, a progress bar; its name, the text of the line that says what is
// being sent; its value, the percentage it shows ("45%"). Built on the
// system's standard object for the window, which answers everything else
// (place, state, parent). Some systems' standard object reports a bar as a
// plain client with no value.
#include <windows.h>
// windows.h must come first.
#include <oleacc.h>

class AccessibleBar final : public IAccessible {
 public:
  // A registered message the bar answers by writing its percentage text,
  // zero-terminated, into the wchar_t buffer of lParam, wParam characters
  // long. Asked at each question, so that a client that keeps the object
  // hears the value of the moment.
  static UINT PercentTextMessage();

  // The object for `bar`, named by the text of `nameSource` (may be null);
  // one reference for the caller, or null when the system gives no
  // standard object.
  static AccessibleBar* Create(HWND bar, HWND nameSource);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: the standard object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override;

  // IAccessible: role, name and value of the bar itself are ours.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 private:
  AccessibleBar(HWND bar, HWND nameSource, IAccessible* standard);
  ~AccessibleBar();

  HWND m_bar;
  HWND m_nameSource;
  // Owned: one reference, released with this object.
  IAccessible* m_standard;
  LONG m_references = 1;
};

// {618736E0-3C3D-11CF-810C-00AA00389B71}, defined here: the one that MinGW's
// oleacc import library gives is not this.
extern const GUID kAccessibleInterfaceId;
