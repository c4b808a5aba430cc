#pragma once
// What the update run needs of the dialog that hosts it. Every call comes on
// the dialog's thread. The image sender the run starts gets the same host as
// its SenderView.
#include <windows.h>

#include <string>

#include "base/FixedText.h"
#include "device/DialogHost.h"
#include "files/Utf8Path.h"
#include "framework/MessagePump.h"
#include "update/PowerGate.h"
#include "update/ReleaseCheck.h"
#include "update/SenderView.h"

class UpdateRunHost : public virtual DialogHost, public SenderView, public MessagePump::Keys {
 public:
  // A message box (MB_OK: exclamation icon); returns once it is closed, its
  // modal loop dispatching the dialog's messages meanwhile.
  virtual void ShowBox(const char* text, UINT type) = 0;
  // The text of `key` in section "message" of lang.ini, valid until the
  // next lookup.
  virtual const char* MessageText(const char* key) = 0;
  // The bar back at its lower end, with its look (app/ProgressLook.h).
  virtual void ResetProgress() = 0;
  // The position the bar shows now.
  virtual int ProgressPosition() const = 0;
  virtual void SetStageText(const char* text) = 0;
  // The result line under the bar; the run clears it as it starts.
  virtual void ShowResult(const char* text) = 0;
  // Ends the dialog as Cancel does.
  virtual void CloseDialog() = 0;
  // Ends the program at once; no destructor runs. Returns only in a test's
  // stand-in host.
  virtual void ExitProgram() = 0;
  // False on a bench that goes on with the next device: a fatal end then
  // ends the run, not the program.
  virtual bool FatalEndsProgram() { return true; }
  // Runs the presence watch's probe now: a device that has gone while an
  // update is under way ends the program there, as at any tick.
  virtual void ProbeDeviceNow() = 0;
  // Moves the keyboard focus on to the next control if the update button
  // has it.
  virtual void MoveFocusFromUpdateButton() = 0;
  // The folder the update files are taken from: full, in UTF-8, of any
  // length; false when there is none.
  virtual bool UpdateFolder(std::string& folder) { return CurrentFolderUtf8(folder); }
  // Which checksum list the run checks its files against, and whether one
  // must be there; by default SHA256SUMS in the update folder, when it is.
  virtual ChecksumRule Checksums() { return ChecksumRule(); }
  // The PC's power now (update/PowerGate.h).
  virtual PowerReading ReadPower() { return ReadSystemPower(); }
  // An update on battery goes on without asking (/allow-battery).
  virtual bool BatteryAllowed() { return false; }
  // A question whose answer decides whether the update starts: Yes/No, No
  // by default. True for Yes; false, and no box, when no person is there.
  virtual bool AskToGoOn(const char* text) = 0;

 protected:
  ~UpdateRunHost() = default;
};
