/*
 * Shows the bench tally in the dialog's spare line. It looks up both words in the language texts,
 * joins them into two lines, maps kPlace from dialog units to pixels, moves and sizes the line
 * there, then sets its text and shows it without activating it.
 */
#include "unattended/BenchTally.h"

#include <string>

#include "framework/WideText.h"
#include "text/LangKeys.h"
#include "text/LangText.h"

void BenchTally::Show(HWND dialog, int lineId, unsigned updated, unsigned failed) {
  HWND line = ::GetDlgItem(dialog, lineId);
  // A dialog without the spare line shows no tally.
  if (!line) return;
  LangTextBuffer text;
  // Copied before the second lookup: both use one buffer.
  const std::string updatedWord = LookUpLangText(lang::kSectionMessage, lang::kTallyUpdated, text);
  const std::string failedWord = LookUpLangText(lang::kSectionMessage, lang::kTallyFailed, text);
  // With updated 3 and failed 1, the text reads "<updated word>: 3", a line break, then "<failed
  // word>: 1".
  const std::string tally = updatedWord + ": " + std::to_string(updated) + "\n" + failedWord +
                            ": " + std::to_string(failed);
  // Copied because MapDialogRect converts the rectangle in place.
  RECT place = kPlace;
  ::MapDialogRect(dialog, &place);
  ::SetWindowPos(line, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowTextW(line, CWideText(tally.c_str()).c_str());
  ::ShowWindow(line, SW_SHOWNA);
}
