/*
 * Wraps the system's standard accessible object for the bar window and answers role, name and
 * value for the bar itself. Every other question, including those about child ids, goes to the
 * standard object. Create makes the object with one reference for the caller, and the destructor
 * releases the standard object once the count falls to zero. The value is asked of the bar window
 * at each call through a registered message, so it follows the bar's current position.
 */
#include "progress/AccessibleBar.h"

#include <string>

#include "framework/WideText.h"

// The interface id used both to ask the system for its standard object and to answer
// QueryInterface.
const GUID kAccessibleInterfaceId = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

namespace {
// The bar's window procedure compares against PercentTextMessage(), which registers this name, so
// both sides get the same message number.
constexpr char kPercentTextMessageName[] = "Quelvo.BarPercentText";
// Longer than any percentage the bar shows.
constexpr WPARAM kPercentTextSize = 32;

// Only a VT_I4 holding CHILDID_SELF counts as the bar itself; any other variant type or child id
// goes to the standard object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A BSTR for the caller, or S_FALSE with null for an empty text.
HRESULT ToBstr(const std::wstring& text, BSTR* out) {
  // The BSTR returned passes to the caller. An empty text gives S_FALSE with null rather than an
  // empty BSTR.
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}
}  // namespace

UINT AccessibleBar::PercentTextMessage() {
  // The function-local static registers the name once, on the first call, and every later call
  // returns the same number.
  static const UINT message = ::RegisterWindowMessageA(kPercentTextMessageName);
  return message;
}

AccessibleBar* AccessibleBar::Create(HWND bar, HWND nameSource) {
  IAccessible* standard = nullptr;
  // If this fails, nothing is created and the caller gets null. If it succeeds, the reference it
  // returns is handed to the new object.
  if (FAILED(::CreateStdAccessibleObject(bar, OBJID_CLIENT, kAccessibleInterfaceId,
                                         reinterpret_cast<void**>(&standard))) ||
      !standard) {
    return nullptr;
  }
  // The count starts at 1, and that reference is the caller's.
  return new AccessibleBar(bar, nameSource, standard);
}

AccessibleBar::AccessibleBar(HWND bar, HWND nameSource, IAccessible* standard)
    : m_bar(bar), m_nameSource(nameSource), m_standard(standard) {}

AccessibleBar::~AccessibleBar() { m_standard->Release(); }

HRESULT AccessibleBar::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  // All three ids get the same pointer, because IAccessible derives from IDispatch, which derives
  // from IUnknown. The AddRef gives the caller its own reference.
  if (::IsEqualGUID(id, IID_IUnknown) || ::IsEqualGUID(id, IID_IDispatch) ||
      ::IsEqualGUID(id, kAccessibleInterfaceId)) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG AccessibleBar::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }

ULONG AccessibleBar::Release() {
  // The decremented value comes from the interlocked call itself, so it is right across threads.
  // It is kept in a local because the members are gone after delete.
  const LONG left = ::InterlockedDecrement(&m_references);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// The IDispatch methods all pass through, so late-bound clients see the standard object's type
// information.
HRESULT AccessibleBar::GetTypeInfoCount(UINT* count) { return m_standard->GetTypeInfoCount(count); }

HRESULT AccessibleBar::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
  return m_standard->GetTypeInfo(index, locale, info);
}

HRESULT AccessibleBar::GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                     DISPID* ids) {
  return m_standard->GetIDsOfNames(id, names, count, locale, ids);
}

HRESULT AccessibleBar::Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  return m_standard->Invoke(member, id, locale, flags, params, result, exception, argumentError);
}

HRESULT AccessibleBar::get_accParent(IDispatch** parent) {
  return m_standard->get_accParent(parent);
}

HRESULT AccessibleBar::get_accChildCount(long* count) {
  return m_standard->get_accChildCount(count);
}

HRESULT AccessibleBar::get_accChild(VARIANT child, IDispatch** object) {
  return m_standard->get_accChild(child, object);
}

HRESULT AccessibleBar::get_accName(VARIANT child, BSTR* name) {
  // After the bar window is destroyed, CO_E_OBJNOTCONNECTED tells a client that still holds this
  // object that it is gone. A null name source gives S_FALSE with null.
  if (!IsSelf(child)) return m_standard->get_accName(child, name);
  if (!::IsWindow(m_bar)) return CO_E_OBJNOTCONNECTED;
  return ToBstr(m_nameSource ? WindowTextWide(m_nameSource) : std::wstring(), name);
}

HRESULT AccessibleBar::get_accValue(VARIANT child, BSTR* value) {
  if (!IsSelf(child)) return m_standard->get_accValue(child, value);
  if (!::IsWindow(m_bar)) return CO_E_OBJNOTCONNECTED;
  // The buffer starts empty, so if the window writes nothing the value becomes S_FALSE with null.
  wchar_t text[kPercentTextSize] = L"";
  ::SendMessageW(m_bar, PercentTextMessage(), kPercentTextSize, reinterpret_cast<LPARAM>(text));
  // This caps the text at 31 characters even if the window fills all 32 without a terminator.
  text[kPercentTextSize - 1] = L'\0';
  return ToBstr(text, value);
}

HRESULT AccessibleBar::get_accDescription(VARIANT child, BSTR* description) {
  return m_standard->get_accDescription(child, description);
}

HRESULT AccessibleBar::get_accRole(VARIANT child, VARIANT* role) {
  if (!IsSelf(child)) return m_standard->get_accRole(child, role);
  // For the bar itself the role is always a progress bar, whatever the standard object would
  // report.
  if (!role) return E_POINTER;
  ::VariantInit(role);
  role->vt = VT_I4;
  role->lVal = ROLE_SYSTEM_PROGRESSBAR;
  return S_OK;
}

// State, location, navigation and hit testing come from the standard object, so they follow the
// window itself.
HRESULT AccessibleBar::get_accState(VARIANT child, VARIANT* state) {
  return m_standard->get_accState(child, state);
}

HRESULT AccessibleBar::get_accHelp(VARIANT child, BSTR* help) {
  return m_standard->get_accHelp(child, help);
}

HRESULT AccessibleBar::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
  return m_standard->get_accHelpTopic(file, child, topic);
}

HRESULT AccessibleBar::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return m_standard->get_accKeyboardShortcut(child, shortcut);
}

HRESULT AccessibleBar::get_accFocus(VARIANT* focus) { return m_standard->get_accFocus(focus); }

HRESULT AccessibleBar::get_accSelection(VARIANT* selection) {
  return m_standard->get_accSelection(selection);
}

HRESULT AccessibleBar::get_accDefaultAction(VARIANT child, BSTR* action) {
  return m_standard->get_accDefaultAction(child, action);
}

HRESULT AccessibleBar::accSelect(long flags, VARIANT child) {
  return m_standard->accSelect(flags, child);
}

HRESULT AccessibleBar::accLocation(long* left, long* top, long* width, long* height,
                                   VARIANT child) {
  return m_standard->accLocation(left, top, width, height, child);
}

HRESULT AccessibleBar::accNavigate(long direction, VARIANT start, VARIANT* end) {
  return m_standard->accNavigate(direction, start, end);
}

HRESULT AccessibleBar::accHitTest(long left, long top, VARIANT* child) {
  return m_standard->accHitTest(left, top, child);
}

HRESULT AccessibleBar::accDoDefaultAction(VARIANT child) {
  return m_standard->accDoDefaultAction(child);
}

// Setting a name or value is left to the standard object.
HRESULT AccessibleBar::put_accName(VARIANT child, BSTR name) {
  return m_standard->put_accName(child, name);
}

HRESULT AccessibleBar::put_accValue(VARIANT child, BSTR value) {
  return m_standard->put_accValue(child, value);
}
