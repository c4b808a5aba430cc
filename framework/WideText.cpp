/*
 * Converts UTF-8 or code-page text to UTF-16 and reads a window's text back in UTF-16; each sizes
 * its buffer with a first call and then drops the terminating zero.
 */
#include "framework/WideText.h"

CWideText::CWideText(const char* text, UINT codePage) {
  if (!text || !*text) return;
  // A sequence that is not UTF-8 shows as the replacement character.
  const int length = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  // The count includes the zero, so 0 is a failed conversion and 1 an empty text.
  if (length <= 1) return;
  m_text.resize(static_cast<size_t>(length));
  ::MultiByteToWideChar(codePage, 0, text, -1, &m_text[0], length);
  m_text.resize(static_cast<size_t>(length - 1));
}

std::wstring WindowTextWide(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int read = ::GetWindowTextW(window, &text[0], length + 1);
  text.resize(read > 0 ? static_cast<size_t>(read) : 0);
  return text;
}
