#pragma once
// What an emulated device looks like when it starts. The faults and the reply
// change at run time through DeviceEmulator's methods; the name and the
// buffers hold for the device's life. EmulatorKnobs.cpp maps each field to
// DeviceEmulator.exe's options.
#include <windows.h>

#include <string>
#include <vector>

#include "emulator/DevicePipeNames.h"

struct DeviceEmulatorConfig {
  // Pipes are "\\.\pipe\<name>.dev|.PIPE00|.PIPE01"; the device library
  // takes the name from QUELVO_DEVICE.
  std::string name = kDefaultDeviceName;

  // Sent on PIPE01 for each "!" written alone on PIPE00; empty: no reply.
  std::vector<unsigned char> reply = DefaultReply();
  // Answer each "!" with a message of no bytes instead (the reply is then
  // not sent), as a device or library whose read completes empty.
  bool emptyReply = false;
  // The reply is offered this long after the "!" has arrived.
  DWORD replyDelayMs = 0;

  // false: absent at start (open_dev fails) until Attach().
  bool present = true;
  // Non-zero: absent at start, attached by itself after this many ms.
  DWORD attachAfterMs = 0;

  // Non-zero: unplugged as soon as this many bytes have arrived on PIPE00
  // since start, counting every write ("!" and start commands included).
  unsigned long long unplugAfterBytes = 0;
  // Non-zero: stops reading PIPE00 as soon as this many bytes have arrived
  // (1: right after the "!", which is still answered).
  unsigned long long stallAfterBytes = 0;
  // Never read PIPE00 (until Resume).
  bool stalled = false;
  // Wait this long before each read of PIPE00.
  DWORD readDelayMs = 0;
  // Non-zero: once this many bytes have arrived on PIPE00 since start,
  // counted byte by byte within a write, the device holds for holdMs and
  // then reads on: the host's write stays pending with part of it taken, as
  // when a USB device takes the first packets of a chunk and then erases a
  // flash page. Fires once.
  unsigned long long holdAfterBytes = 0;
  DWORD holdMs = 0;
  // Wait this long before reading a start command: the first write of a
  // PIPE00 open that is not the lone "!", as a device that first erases its
  // memory. The host's write stays pending meanwhile.
  DWORD startDelayMs = 0;

  // Non-zero: the device refuses this open of PIPE00 or PIPE01 (counted from
  // 1, every open that reached the device): it closes the pipe at once, so
  // open_file returns -1 for it. The opens after it go through.
  unsigned refusePipe00Open = 0;
  unsigned refusePipe01Open = 0;
  unsigned& RefusedOpen(DevicePipe pipe) {
    return pipe == DevicePipe::kIn ? refusePipe01Open : refusePipe00Open;
  }
  // Non-zero: the device accepts this open of PIPE00 or PIPE01 (counted as
  // above) and closes its end right after, while it stays attached: open_file
  // returns a handle whose transfers fail at once (a broken pipe).
  unsigned breakPipe00Open = 0;
  unsigned breakPipe01Open = 0;
  unsigned& BrokenOpen(DevicePipe pipe) {
    return pipe == DevicePipe::kIn ? breakPipe01Open : breakPipe00Open;
  }

  // PIPE00's buffer. The USB-like one (one byte) makes each host write
  // complete only once the device has read it, as a USB bulk write does; a
  // lone "!" still goes through. The large one, for comparison, lets writes
  // complete at once until it is full, as no USB device does. A device
  // started stalled, slow, with a start delay, stallAfterBytes or
  // holdAfterBytes gets the small buffer in any case. The choice holds until an unplug (Wine keeps
  // a pipe's first buffer size while any instance lives).
  static constexpr DWORD kUsbLikeBufferBytes = 1;
  static constexpr DWORD kLargeBufferBytes = 4 * 1024 * 1024;
  DWORD pipeBufferBytes = kUsbLikeBufferBytes;
  DWORD smallPipeBufferBytes = kUsbLikeBufferBytes;

  // "T" and nine bytes "QUELVO-01".
  static std::vector<unsigned char> DefaultReply() {
    static const char kReply[] = "TQUELVO-01";
    return std::vector<unsigned char>(kReply, kReply + sizeof kReply - 1);
  }
};
