/*
 * Applies one setting to each control in a list of dialog ids: a polite live-region mark, through
 * one property service fetched for the whole list, or the SS_NOPREFIX style bit.
 */
#include "desktop/DialogLines.h"

#include "desktop/LiveRegion.h"

void DialogLines::MarkLiveRegions(HWND dialog, std::initializer_list<int> ids) {
  const UniqueComInterface<IAccPropServices> services = LiveRegion::SystemServices();
  for (int id : ids) LiveRegion::MarkPolite(services.get(), ::GetDlgItem(dialog, id));
}

void DialogLines::ShowAmpersandsAsWritten(HWND dialog, std::initializer_list<int> ids) {
  for (int id : ids) {
    HWND line = ::GetDlgItem(dialog, id);
    ::SetWindowLongW(line, GWL_STYLE, ::GetWindowLongW(line, GWL_STYLE) | SS_NOPREFIX);
  }
}
