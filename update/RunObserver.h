#pragma once
// What an update run tells the world beyond the dialog: the system is to stay
// awake for the whole run and not end the session under an image in flight,
// the taskbar button follows the bar, and the run log keeps what happened.
// Every call comes on the dialog's thread, in the run's order; the run ends
// with RunEnded on every way out, fatal ones included. The defaults do
// nothing.
#include <cstddef>

#include "update/RunEnd.h"

struct ImageTaken;

class RunObserver {
 public:
  virtual void RunStarted() {}
  // Before the device hears anything: whether a checksum list was used, and
  // what it said ("none" without one).
  // The PC's power as the run found it, and what came of it.
  virtual void PowerChecked(const char* /*words*/) {}
  virtual void ChecksumsChecked(bool /*listUsed*/, const char* /*words*/) {}
  // The device's identification reply, as the listener received it, and
  // how long after the request it came.
  virtual void DeviceIdentified(const unsigned char* /*reply*/, size_t /*size*/,
                                unsigned /*replyMs*/) {}
  // An image goes to the device now; `stageText` is the stage line's text.
  virtual void ImageStarted(const char* /*stageText*/) {}
  // The bar's position while an image goes out, and once more at its end.
  virtual void ProgressShown(int /*position*/) {}
  // The image went out whole, or its stage failed.
  virtual void ImageEnded(bool /*whole*/) {}
  // `end`: the stage's row of the end table (update/RunEnd.h);
  // `payloadSent`: the payload bytes that went out; `image`: the file's size
  // and last write as its image was read for the device and the image's
  // hash, null when no image was read (`fileBytes` is then the file's size
  // as the stage ended).
  virtual void StageEnded(const char* /*fileName*/, unsigned long long /*fileBytes*/,
                          RunEnd /*end*/, unsigned long long /*payloadSent*/, double /*seconds*/,
                          const ImageTaken* /*image*/) {}
  // The text an end shows on the stage or result line (a box's text is the
  // dialog's to tell).
  virtual void EndTextShown(const char* /*text*/) {}
  // Once per run: the first reason for the run to end that came up.
  virtual void RunEnded(RunEnd /*end*/) {}

  // For a run that tells nobody.
  static RunObserver& Nobody();

 protected:
  ~RunObserver() = default;
};
