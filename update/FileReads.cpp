/*
 * Passes reads straight to a synchronous ReadFile; Real returns one shared instance.
 */
#include "update/FileReads.h"

BOOL FileReads::Read(HANDLE file, void* buffer, DWORD length, DWORD* got) {
  return ::ReadFile(file, buffer, length, got, nullptr);
}

FileReads& FileReads::Real() {
  static FileReads real;
  return real;
}
