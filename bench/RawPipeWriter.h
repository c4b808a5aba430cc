#pragma once
// The pipe's own limit: the device's "PIPE00", opened through the device
// library as the update opens it, written with a 20-byte start command and
// then overlapped writes of a chunk (kChunkSize), with no user interface anywhere. The
// device drains as fast as it can. Each style of plain writer is timed; the
// fastest is the limit the program is held to.
//
// The writer runs in a process of its own (this program started again with
// kChildSwitch), as the program does: under Wine a writer in the device's own
// process gets through the pipe faster, so that figure is no limit for the
// program; it is kept for reference.
#include <windows.h>

class DeviceEmulator;

// How a plain writer waits for its writes.
enum class RawStyle {
  kBlockOnHandle,     // one write at a time, GetOverlappedResult waiting on the handle
  kEventPerWrite,     // one write at a time, waiting on the record's event
  kSpinOnCompletion,  // one write at a time, polling the record without a pause
  kTwoInFlight,       // the next write issued before the last one has completed
};
constexpr int kRawStyleCount = 4;
constexpr RawStyle kRawStyles[kRawStyleCount] = {RawStyle::kBlockOnHandle, RawStyle::kEventPerWrite,
                                                 RawStyle::kSpinOnCompletion,
                                                 RawStyle::kTwoInFlight};
const char* RawStyleName(RawStyle style);

class RawPipeWriter {
 public:
  explicit RawPipeWriter(DeviceEmulator& device) : m_device(device) {}

  // Sends `payloadBytes` and waits until the device holds them all; the
  // seconds from the start command's arrival (or, in this process, the first
  // write) to the last byte, or a negative value on failure.
  double SendFromChild(DWORD payloadBytes, RawStyle style);
  double SendFromThisProcess(DWORD payloadBytes);

  // The child's part: writes a start command and `payloadBytes` to the device
  // named by QUELVO_DEVICE in the given style. False on any failure.
  static bool WriteImage(DWORD payloadBytes, RawStyle style);
  // The child's arguments after kChildSwitch: the payload and the style's
  // number. False when they are not.
  static bool RunChild(int argc, char** argv);

  static constexpr char kChildSwitch[] = "--raw-writer";

 private:
  DeviceEmulator& m_device;
};
