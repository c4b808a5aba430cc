#pragma once
// The file calls that write a report line, each behind one virtual function.
// The base class makes the real calls; a test derives from it to fail a
// write or cut it short, as a full disk or a lost share does, while the
// real calls still run.
#include <windows.h>

class ReportFileCalls {
 public:
  virtual ~ReportFileCalls() = default;

  // WriteFile at the file's pointer; `written`: the bytes it took, which may
  // be fewer than `size` whether or not it failed.
  virtual bool Write(HANDLE file, const char* bytes, DWORD size, DWORD& written);
  virtual bool Flush(HANDLE file);
  // The file ends at `size`: what lies beyond is cut off.
  virtual bool CutBack(HANDLE file, unsigned long long size);

  // The real calls, for every report given no others.
  static ReportFileCalls& Real();
};
