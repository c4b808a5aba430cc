#include "bench/RawPipeWriter.h"

#include <string>
#include <vector>

#include "bench/Clock.h"
#include "bench/DeviceWatch.h"
#include "bench/WriterChild.h"
#include "device/DeviceLibrary.h"
#include "emulator/DeviceEmulator.h"
#include "update/ImageSender.h"
#include "update/UpdateFile.h"

namespace {
constexpr unsigned char kFill = 0x5A;

// The record has no event: with one write in flight, waiting on the pipe
// handle itself is sound, and the limit is what the pipe allows at best.
bool WriteAndWait(HANDLE pipe, const unsigned char* data, DWORD length) {
  DWORD written = 0;
  OVERLAPPED record = {};
  if (::WriteFile(pipe, data, length, &written, &record)) return true;
  if (::GetLastError() != ERROR_IO_PENDING) return false;
  return ::GetOverlappedResult(pipe, &record, &written, TRUE) != FALSE;
}
}  // namespace

bool RawPipeWriter::WriteImage(DWORD payloadBytes) {
  bool loaded = false;
  UniqueHandle pipe(OpenPipeOnce(kPipeOut, loaded));
  if (!pipe) return false;
  const std::vector<unsigned char> chunk(kChunkSize, kFill);
  if (!WriteAndWait(pipe.get(), chunk.data(), kStartCommandSize)) return false;
  for (DWORD sent = 0; sent < payloadBytes;) {
    const DWORD length = payloadBytes - sent < kChunkSize ? payloadBytes - sent : kChunkSize;
    if (!WriteAndWait(pipe.get(), chunk.data(), length)) return false;
    sent += length;
  }
  return true;
}

double RawPipeWriter::SendFromThisProcess(DWORD payloadBytes) {
  m_device.ClearCapture();
  const double started = bench::NowSeconds();
  if (!WriteImage(payloadBytes)) return -1;
  const double arrived = DeviceWatch(m_device).WaitForBytes(kStartCommandSize + payloadBytes);
  return arrived < 0 ? -1 : arrived - started;
}

double RawPipeWriter::SendFromChild(DWORD payloadBytes) {
  return TimeWriterChild(m_device, std::string(kChildSwitch) + " " + std::to_string(payloadBytes),
                         payloadBytes);
}
