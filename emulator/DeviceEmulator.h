#pragma once
// An emulated device behind the device library's named pipes, for tests and
// for DeviceEmulator.exe. It answers "!" on PIPE00 with the identification
// reply on PIPE01, records every host write to PIPE00, and plays the faults
// of a real device on command: absent, attached late, unplugged, slow,
// stalled.
//
//   DeviceEmulatorConfig config;
//   config.name = UniqueDeviceName("MyTest");
//   DeviceEmulator device(config);
//   device.Start();
//   ::SetEnvironmentVariableA(kDeviceNameVariable, config.name.c_str());
//
// Every method is thread-safe. State changes (Unplug, Attach, Stall, Resume,
// SetReadDelay, SetStartDelay) have taken effect on every pipe when they return.
#include <memory>
#include <thread>
#include <vector>

#include "emulator/DeviceCapture.h"
#include "emulator/DeviceEmulatorConfig.h"
#include "emulator/DevicePipeNames.h"
#include "emulator/DeviceState.h"

class PipeAcceptor;

class DeviceEmulator {
 public:
  explicit DeviceEmulator(const DeviceEmulatorConfig& config = DeviceEmulatorConfig());
  ~DeviceEmulator();
  DeviceEmulator(const DeviceEmulator&) = delete;
  DeviceEmulator& operator=(const DeviceEmulator&) = delete;

  // Serves the pipes; returns once they listen (when attached). False when
  // the device's presence pipe cannot be seen afterwards, or after Stop: a
  // device starts once.
  bool Start();
  // Closes every pipe; the host's handles break. Also done on destruction.
  void Stop();

  const std::string& Name() const { return m_name; }

  // Unplug: open_dev and open_file fail, then open handles break (writes fail),
  // a reply not yet read is lost. Attach: the device answers again.
  void Unplug();
  void Attach();
  // Both at one instant: what was open breaks, a reply not yet read is
  // lost, and nothing opened or probed from now on finds the device gone.
  void Replug();
  bool IsPresent() const;

  // Stall: PIPE00 is not read from then on, so host writes pend once its buffer is
  // full (at once with the small buffer; see DeviceEmulatorConfig).
  void Stall();
  void Resume();
  // Wait before each read of PIPE00.
  void SetReadDelay(DWORD readDelayMs);
  // Wait before reading a start command (DeviceEmulatorConfig::startDelayMs),
  // on every open whose start command has not been read yet.
  void SetStartDelay(DWORD startDelayMs);
  // Fault after this many more bytes arrive on PIPE00; 0 disarms.
  void UnplugAfterBytes(unsigned long long bytes);
  void StallAfterBytes(unsigned long long bytes);
  // Hold mid-write for `holdMs` once this many more bytes arrive on PIPE00
  // (DeviceEmulatorConfig::holdAfterBytes); 0 bytes disarms.
  void HoldAfterBytes(unsigned long long bytes, DWORD holdMs);
  // The reply to the next "!"; empty: no reply.
  void SetReply(const std::vector<unsigned char>& reply);
  // Answer each "!" with a message of no bytes, until SetReply.
  void SetEmptyReply();
  // Offer each reply this long after its "!" arrived.
  void SetReplyDelay(DWORD replyDelayMs);
  // Refuse the `nth` open of PIPE00 or PIPE01 from now on (1: the next):
  // open_file returns -1 for it. 0 disarms.
  void RefuseOpen(DevicePipe pipe, unsigned nth);
  // Take the `nth` open of PIPE00 or PIPE01 from now on and close the
  // device's end right after, while staying attached: its transfers fail at
  // once. 0 disarms.
  void BreakOpen(DevicePipe pipe, unsigned nth);

  // What the host wrote to PIPE00, "!" included, one entry per write.
  const DeviceCapture& Capture() const { return m_capture; }
  std::vector<std::vector<unsigned char>> Writes() const { return m_capture.Writes(); }
  std::vector<unsigned char> Bytes() const { return m_capture.Bytes(); }
  std::vector<size_t> WriteSizes() const { return m_capture.WriteSizes(); }
  size_t WriteCount() const { return m_capture.WriteCount(); }
  unsigned long long TotalBytes() const { return m_capture.TotalBytes(); }
  bool WaitForTotalBytes(unsigned long long total, DWORD timeoutMs) const;
  bool WaitForWriteCount(size_t count, DWORD timeoutMs) const;
  void ClearCapture() { m_capture.Clear(); }

  // Opens by the host so far, handles open now, replies read by the host.
  unsigned OpenCount(DevicePipe pipe) const { return m_state.OpenCount(pipe); }
  unsigned ConnectedCount(DevicePipe pipe) const { return m_state.ConnectedCount(pipe); }
  unsigned RepliesTaken() const { return m_state.RepliesTaken(); }
  bool WaitForOpenCount(DevicePipe pipe, unsigned count, DWORD timeoutMs) const;
  // Waits until exactly `count` handles of `pipe` are open.
  bool WaitForConnectedCount(DevicePipe pipe, unsigned count, DWORD timeoutMs) const;
  bool WaitForRepliesTaken(unsigned count, DWORD timeoutMs) const;

 private:
  void AttachLater();

  const std::string m_name;
  const DWORD m_attachAfterMs;
  DeviceCapture m_capture;
  DeviceState m_state;
  std::vector<std::unique_ptr<PipeAcceptor>> m_acceptors;
  UniqueHandle m_stopAttach;
  std::thread m_attacher;
  bool m_started = false;
  bool m_stopped = false;
};
