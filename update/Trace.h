/*
 * Appends each mark with its performance-counter time in milliseconds to a trace file, only while
 * the QUELVO_TRACE environment variable exists, checked once per process.
 */
#pragma once
#include <windows.h>
#include <cstdio>
inline void TraceMark(const char* what) {
  static const bool on = ::GetEnvironmentVariableA("QUELVO_TRACE", nullptr, 0) != 0;
  if (!on) return;
  static LARGE_INTEGER f;
  if (!f.QuadPart) ::QueryPerformanceFrequency(&f);
  LARGE_INTEGER now; ::QueryPerformanceCounter(&now);
  FILE* out = std::fopen("C:\\quelvo-trace.txt", "a");
  if (!out) return;
  std::fprintf(out, "%s %.2f\n", what, now.QuadPart * 1000.0 / f.QuadPart);
  std::fclose(out);
}
