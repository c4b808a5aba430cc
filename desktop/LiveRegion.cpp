#include "desktop/LiveRegion.h"

#include <string>

#include "framework/WideText.h"

namespace {
// {C12BCD8E-2A8E-4950-8AE7-3625111D58EB}: UI Automation's live setting.
constexpr GUID kLiveSettingProperty = {
    0xC12BCD8E, 0x2A8E, 0x4950, {0x8A, 0xE7, 0x36, 0x25, 0x11, 0x1D, 0x58, 0xEB}};
// {B5F8350B-0548-48B1-A6EE-88BD00B4A5E7} and its interface
// {6E26E776-04F0-495D-80E4-3330352E3169}: the property service.
constexpr GUID kAccPropServicesClass = {
    0xB5F8350B, 0x0548, 0x48B1, {0xA6, 0xEE, 0x88, 0xBD, 0x00, 0xB4, 0xA5, 0xE7}};
constexpr GUID kAccPropServicesInterface = {
    0x6E26E776, 0x04F0, 0x495D, {0x80, 0xE4, 0x33, 0x30, 0x35, 0x2E, 0x31, 0x69}};
// The live setting's values: off 0, polite 1, assertive 2.
constexpr LONG kPolite = 1;
// Raised by a live region whose content changed (Windows 8 and later; older
// systems pass it on to any client that listens).
constexpr DWORD kLiveRegionChanged = 0x8019;
}  // namespace

UniqueComInterface<IAccPropServices> LiveRegion::SystemServices() {
  IAccPropServices* services = nullptr;
  if (FAILED(::CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                kAccPropServicesInterface, reinterpret_cast<void**>(&services)))) {
    services = nullptr;
  }
  return UniqueComInterface<IAccPropServices>(services);
}

bool LiveRegion::MarkPolite(IAccPropServices* services, HWND control) {
  if (!services || !control) return false;
  VARIANT polite;
  ::VariantInit(&polite);
  polite.vt = VT_I4;
  polite.lVal = kPolite;
  return SUCCEEDED(services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT),
                                         static_cast<DWORD>(CHILDID_SELF), kLiveSettingProperty,
                                         polite));
}

void LiveRegion::Announce(HWND control) {
  ::NotifyWinEvent(kLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF);
}

void LiveRegion::SetText(HWND control, const char* text) {
  if (!control) return;
  const CWideText wide(text);
  const std::wstring shown = WindowTextWide(control);
  ::SetWindowTextW(control, wide.c_str());
  if (wide.c_str()[0] != L'\0' && shown != wide.c_str()) Announce(control);
}
