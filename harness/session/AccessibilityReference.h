#pragma once
// What an accessibility client listens for and reads, written apart from the
// program's own values: the events, the progress bar's role, the accessible
// object's interface and UI Automation's live setting with its polite value.
#include <windows.h>

namespace accessibility {

constexpr DWORD kValueChange = 0x800E;        // EVENT_OBJECT_VALUECHANGE
constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
constexpr LONG kProgressBarRole = 0x30;       // ROLE_SYSTEM_PROGRESSBAR
// IID_IAccessible
const GUID kAccessibleId = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// LiveSetting_Property_GUID
const GUID kLiveSetting = {
    0xC12BCD8E, 0x2A8E, 0x4950, {0x8A, 0xE7, 0x36, 0x25, 0x11, 0x1D, 0x58, 0xEB}};
constexpr LONG kPolite = 1;

}  // namespace accessibility
