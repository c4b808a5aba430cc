#pragma once
// The read call beneath an update file's read, behind one virtual function.
// The base class makes the real call; a test derives from it to act as a
// network share that refuses large reads, or as a slow one.
#include <windows.h>

class FileReads {
 public:
  virtual ~FileReads() = default;

  // ReadFile, synchronous: `length` bytes at the file's position into
  // `buffer`, the count read in `got`. FALSE with the thread's last error set
  // when it fails.
  virtual BOOL Read(HANDLE file, void* buffer, DWORD length, DWORD* got);

  // The real call, for every read that is given no other.
  static FileReads& Real();
};
