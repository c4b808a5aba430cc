#pragma once
// Texts and paths live in fixed 260-byte buffers throughout the program; the
// texts of lang.ini as UTF-8, so 259 bytes hold 86 characters of Japanese.
#include <cstddef>

constexpr size_t kFixedTextSize = 260;
using FixedText = char[kFixedTextSize];
