#pragma once
// The UTF-16 form of one of the program's texts, for the wide-character
// calls that put text on the screen: whatever the PC's code page, every
// script then shows where a font has it. The program's texts are UTF-8;
// names the platform gave in the code page say so.
#include <windows.h>

#include <string>

class CWideText {
 public:
  explicit CWideText(const char* text, UINT codePage = CP_UTF8);

  // Never null; the empty text for a null or unconvertible one.
  const wchar_t* c_str() const { return m_text.c_str(); }

 private:
  std::wstring m_text;
};

// The text a window holds, as it is: what an accessibility client reads.
std::wstring WindowTextWide(HWND window);
