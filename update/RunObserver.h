#pragma once
// What an update run tells the world beyond the dialog: the system is to stay
// awake for the whole run and not end the session under an image in flight,
// the taskbar button follows the bar, and the run log keeps what happened.
// Every call comes on the dialog's thread, in the run's order; the run ends
// with RunEnded on every way out, fatal ones included. The defaults do
// nothing.
#include <cstddef>

// Why a run ended, the first reason that came up.
enum class RunOutcome {
  kAllSent,         // went through every stage and sent at least one image
  kNothingToSend,   // went through every stage and sent no image
  kNoDevice,        // no device was attached at the click
  kLibraryMissing,  // the device library could not be loaded
  kNotIdentified,   // the device did not answer the identification as ours
  kBadFile,         // an update file cannot be read or is no update file
  kTransferFailed,  // the device did not take an image, or its pipe did not open
  kDeviceLost,      // the device went while the run needed it
  kClosed,          // the dialog was closed before the last stage
};

class RunObserver {
 public:
  virtual void RunStarted() {}
  // The device's identification reply, as the listener received it.
  virtual void DeviceIdentified(const unsigned char* /*reply*/, size_t /*size*/) {}
  // An image goes to the device now; `stageText` is the stage line's text.
  virtual void ImageStarted(const char* /*stageText*/) {}
  // The bar's position while an image goes out, and once more at its end.
  virtual void ProgressShown(int /*position*/) {}
  // The image went out whole, or its stage failed.
  virtual void ImageEnded(bool /*whole*/) {}
  // `outcome`: "sent", "skipped: ...", "failed: ..."; `payloadSent`: the
  // payload bytes that went out.
  virtual void StageEnded(const char* /*fileName*/, unsigned long long /*fileBytes*/,
                          const char* /*outcome*/, unsigned long long /*payloadSent*/,
                          double /*seconds*/) {}
  // Once per run, right before RunEnded.
  virtual void RunConcluded(RunOutcome /*outcome*/) {}
  virtual void RunEnded(const char* /*how*/) {}

  // For a run that tells nobody.
  static RunObserver& Nobody();

 protected:
  ~RunObserver() = default;
};
