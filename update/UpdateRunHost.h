#pragma once
// What the update run needs of the dialog that hosts it. Every call comes on
// the dialog's thread. The image sender the run starts gets the same host as
// its SenderView; the run clears the result line through ShowResult too.
#include <windows.h>

#include <string>

#include "framework/MessagePump.h"
#include "text/FixedText.h"
#include "text/Utf8Path.h"
#include "update/SenderView.h"

class UpdateRunHost : public SenderView, public MessagePump::Keys {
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
  // Moves the dialog's values to its controls.
  virtual void UpdateControls() = 0;
  // The next tick of the presence timer comes `periodMs` from now.
  virtual void SetPresenceTimer(UINT periodMs) = 0;
  // Ends the dialog as Cancel does.
  virtual void CloseDialog() = 0;
  // Ends the program at once; no destructor runs. Returns only in a test's
  // stand-in host.
  virtual void ExitProgram() = 0;
  // The update button takes clicks again: after a run that ended early and
  // did not end the program.
  virtual void EnableUpdateButton() = 0;
  // Runs the presence watch's probe now: a device that has gone while an
  // update is under way ends the program there, as at any tick.
  virtual void ProbeDeviceNow() = 0;
  // Moves the keyboard focus on to the next control if the update button
  // has it.
  virtual void MoveFocusFromUpdateButton() = 0;
  // The folder the update files are taken from: full, in UTF-8, of any
  // length; false when there is none.
  virtual bool UpdateFolder(std::string& folder) { return CurrentFolderUtf8(folder); }

 protected:
  ~UpdateRunHost() = default;
};
