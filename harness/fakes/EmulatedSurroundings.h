#pragma once
// What the update run and the presence watch meet around them, inside the
// test's own process: an emulated device of the test's own, reached through
// the device library in the program folder, and a current folder of the
// test's own for the update files and the driver installer. The former
// current folder comes back at the end.
#include <memory>
#include <string>

#include "emulator/DeviceEmulator.h"
#include "harness/session/UpdateImages.h"
#include "harness/support/TempFolder.h"

class EmulatedSurroundings {
 public:
  EmulatedSurroundings();
  ~EmulatedSurroundings();
  EmulatedSurroundings(const EmulatedSurroundings&) = delete;
  EmulatedSurroundings& operator=(const EmulatedSurroundings&) = delete;

  // Starts the device, attached.
  bool Start();
  // Writes an update file, or another file, into the current folder.
  bool AddFile(const std::string& name, const Bytes& bytes) const;
  const std::string& Folder() const { return m_folder.path(); }

  DeviceEmulator& device() { return *m_device; }

 private:
  TempFolder m_folder;
  std::string m_formerFolder;
  std::unique_ptr<DeviceEmulator> m_device;
};
