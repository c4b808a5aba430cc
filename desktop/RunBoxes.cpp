/*
 * Routes each box through the run's surroundings so that its text is logged during a run. The
 * nobody-there callback is asked afresh at every Show and AskToGoOn.
 */
#include "desktop/RunBoxes.h"

#include <utility>

#include "desktop/LiveRegion.h"
#include "desktop/RunSurroundings.h"
#include "framework/MessageBox.h"

RunBoxes::RunBoxes(RunSurroundings& surroundings, std::function<bool()> nobodyThere)
    : m_surroundings(surroundings), m_nobodyThere(std::move(nobodyThere)) {}

void RunBoxes::Attach(HWND resultLine) { m_resultLine = resultLine; }

void RunBoxes::Show(const char* text, UINT type) {
  if (m_nobodyThere()) {
    // A box would wait for a person who is not there.
    m_surroundings.Log().MessageNotShown(text);
    // The text goes to the line given to Attach; before Attach that handle is null, and SetText
    // then does nothing.
    LiveRegion::SetText(m_resultLine, text);
    return;
  }
  m_surroundings.BoxShown(text);
  AfxMessageBox(text, type);
}

bool RunBoxes::AskYesNo(const char* text) {
  m_surroundings.BoxShown(text);
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool RunBoxes::AskToGoOn(const char* text) {
  if (m_nobodyThere()) {
    m_surroundings.Log().MessageNotShown(text);
    return false;
  }
  m_surroundings.BoxShown(text);
  return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}
