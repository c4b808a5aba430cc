#pragma once
// A text as the bytes of a file saved in one of the encodings a text table
// may come in, each with the mark it carries. Written apart from the
// program's decoder, so that the tests can hold one against the other.
#include <windows.h>

#include <string>

enum class Encoding { kUtf16Little, kUtf16Big, kUtf8Marked, kUtf8, kCodePage };

std::string Encode(const std::wstring& text, Encoding encoding);
// `text` in `codePage`, no mark; empty when the conversion fails.
std::string Narrow(const std::wstring& text, UINT codePage);
