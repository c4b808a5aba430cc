#pragma once
// A folder of update files for the program's current folder, made by the
// harness's image maker and written once for every run of one kind, with the
// bytes the device receives for them.
#include <windows.h>

#include <string>

#include "harness/support/TempFolder.h"

class ImageFolder {
 public:
  // The file of one stage (an index into kUpdateStages); false when it was
  // not written whole.
  bool AddImage(int stage, DWORD payloadBytes, unsigned seed);
  // The demo folder's files, one per stage.
  bool AddDemoImages();

  const std::string& Path() const { return m_folder.path(); }
  // What the device receives for all files: start commands and payloads.
  unsigned long long WireBytes() const { return m_wireBytes; }
  unsigned long long PayloadBytes() const { return m_payloadBytes; }

 private:
  void Count(unsigned long long payloadBytes);

  TempFolder m_folder;
  unsigned long long m_wireBytes = 0;
  unsigned long long m_payloadBytes = 0;
};
