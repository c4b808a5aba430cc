#pragma once
// An ASCII text as UTF-16, for tests that write or look up wide texts; each
// byte becomes one character, so only ASCII comes through unchanged.
#include <cstring>
#include <string>

inline std::wstring Widen(const char* ascii) {
  return std::wstring(ascii, ascii + std::strlen(ascii));
}
