#include "bench/RawPipeWriter.h"

#include <cstdlib>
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
constexpr int kChildArguments = 2;  // payload bytes, style number
constexpr int kDecimal = 10;

// One write in flight with its own record and event.
class Write {
 public:
  Write() : m_event(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  Write(const Write&) = delete;
  Write& operator=(const Write&) = delete;

  // False when the write failed at the issue.
  bool Issue(HANDLE pipe, const unsigned char* data, DWORD length, bool withEvent) {
    m_record = OVERLAPPED{};
    m_record.hEvent = withEvent ? m_event.get() : nullptr;
    m_pipe = pipe;
    DWORD written = 0;
    m_pending = !::WriteFile(pipe, data, length, &written, &m_record);
    return !m_pending || ::GetLastError() == ERROR_IO_PENDING;
  }
  bool Finish(RawStyle style) {
    if (!m_pending) return true;
    m_pending = false;
    DWORD written = 0;
    switch (style) {
      case RawStyle::kBlockOnHandle:
        break;
      case RawStyle::kSpinOnCompletion: {
        // Read anew each pass: the system writes the status behind our back.
        const volatile ULONG_PTR* status = &m_record.Internal;
        while (*status == STATUS_PENDING) {
        }
        break;
      }
      case RawStyle::kEventPerWrite:
      case RawStyle::kTwoInFlight:
        ::WaitForSingleObject(m_event.get(), INFINITE);
        break;
    }
    return ::GetOverlappedResult(m_pipe, &m_record, &written, TRUE) != FALSE;
  }

 private:
  UniqueHandle m_event;
  OVERLAPPED m_record = {};
  HANDLE m_pipe = nullptr;
  bool m_pending = false;
};

// Writes of `length`, one after another; with two in flight the buffer is
// never changed, so a write may go on while the next is issued.
bool WriteAll(HANDLE pipe, const unsigned char* data, DWORD payloadBytes, RawStyle style) {
  // The record has no event where the writer waits on the handle itself:
  // with one write in flight that is sound.
  const bool withEvent = style != RawStyle::kBlockOnHandle;
  const int inFlight = style == RawStyle::kTwoInFlight ? 2 : 1;
  Write writes[2];
  int next = 0;
  for (DWORD sent = 0; sent < payloadBytes; next = (next + 1) % inFlight) {
    const DWORD length = payloadBytes - sent < kChunkSize ? payloadBytes - sent : kChunkSize;
    if (!writes[next].Finish(style) || !writes[next].Issue(pipe, data, length, withEvent)) {
      return false;
    }
    sent += length;
  }
  for (Write& write : writes) {
    if (!write.Finish(style)) return false;
  }
  return true;
}
}  // namespace

const char* RawStyleName(RawStyle style) {
  switch (style) {
    case RawStyle::kBlockOnHandle:
      return "blocks in GetOverlappedResult on the handle";
    case RawStyle::kEventPerWrite:
      return "waits on an event per write";
    case RawStyle::kSpinOnCompletion:
      return "spins on the completion";
    case RawStyle::kTwoInFlight:
      return "keeps two writes in flight";
  }
  return "";
}

bool RawPipeWriter::WriteImage(DWORD payloadBytes, RawStyle style) {
  bool loaded = false;
  UniqueHandle pipe(OpenPipeOnce(kPipeOut, loaded));
  if (!pipe) return false;
  const std::vector<unsigned char> chunk(kChunkSize, kFill);
  // The start command goes alone, as the program's does.
  if (!WriteAll(pipe.get(), chunk.data(), kStartCommandSize, style)) return false;
  return WriteAll(pipe.get(), chunk.data(), payloadBytes, style);
}

bool RawPipeWriter::RunChild(int argc, char** argv) {
  if (argc != kChildArguments) return false;
  const DWORD payloadBytes = static_cast<DWORD>(std::strtoul(argv[0], nullptr, kDecimal));
  const long style = std::strtol(argv[1], nullptr, kDecimal);
  if (style < 0 || style >= kRawStyleCount) return false;
  return WriteImage(payloadBytes, kRawStyles[style]);
}

double RawPipeWriter::SendFromThisProcess(DWORD payloadBytes) {
  m_device.ClearCapture();
  const double started = bench::NowSeconds();
  if (!WriteImage(payloadBytes, RawStyle::kBlockOnHandle)) return -1;
  const double arrived = DeviceWatch(m_device).WaitForBytes(kStartCommandSize + payloadBytes);
  return arrived < 0 ? -1 : arrived - started;
}

double RawPipeWriter::SendFromChild(DWORD payloadBytes, RawStyle style) {
  return TimeWriterChild(m_device,
                         std::string(kChildSwitch) + " " + std::to_string(payloadBytes) + " " +
                             std::to_string(static_cast<int>(style)),
                         payloadBytes);
}
