/*
 * Each call passes straight to Win32 (CutBack moves the pointer to `size`, then ends the file
 * there) and turns its result into a bool; Real returns one static instance made at its first
 * call.
 */
#include "records/ReportFileCalls.h"

bool ReportFileCalls::Write(HANDLE file, const char* bytes, DWORD size, DWORD& written) {
  written = 0;
  return ::WriteFile(file, bytes, size, &written, nullptr) != FALSE;
}

bool ReportFileCalls::Flush(HANDLE file) { return ::FlushFileBuffers(file) != FALSE; }

bool ReportFileCalls::CutBack(HANDLE file, unsigned long long size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

ReportFileCalls& ReportFileCalls::Real() {
  static ReportFileCalls real;
  return real;
}
