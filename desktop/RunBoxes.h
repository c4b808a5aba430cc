#pragma once
// The message boxes and questions of the dialog's runs, each noted in the
// run's record, and what stands in for them when nobody is there to answer
// (an unattended run): the run log notes the text, the result line shows
// it, and a question to go on gets its safe answer, No.
#include <windows.h>

#include <functional>

class RunSurroundings;

class RunBoxes {
 public:
  // `nobodyThere` is asked at each box: a run becomes unattended only once
  // its command line is read, after the dialog object is made.
  RunBoxes(RunSurroundings& surroundings, std::function<bool()> nobodyThere);
  RunBoxes(const RunBoxes&) = delete;
  RunBoxes& operator=(const RunBoxes&) = delete;

  // The line that shows a box's text when nobody is there.
  void Attach(HWND resultLine);
  // `type`: MB_OK, MB_ICONSTOP, ...
  void Show(const char* text, UINT type);
  // Always a box: a question that nobody there is never asked.
  bool AskYesNo(const char* text);
  // Yes/No with No the default; nobody there: No, unasked.
  bool AskToGoOn(const char* text);

 private:
  RunSurroundings& m_surroundings;
  std::function<bool()> m_nobodyThere;
  HWND m_resultLine = nullptr;
};
