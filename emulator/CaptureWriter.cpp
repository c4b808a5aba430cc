/*
 * Mirrors the emulator's capture into three files. A background thread wakes every 20 ms and
 * copies what the capture holds past m_nextWrite. It appends the bytes and sizes, advances
 * m_nextWrite and rewrites the state file if its text changed. The destructor stops the thread and
 * flushes once more.
 */
#include "emulator/CaptureWriter.h"

#include <cstdio>
#include <vector>

#include "emulator/DeviceEmulator.h"

namespace {
constexpr DWORD kFlushIntervalMs = 20;
constexpr size_t kStateLineBytes = 64;

HANDLE CreateOutputFile(const std::string& path) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Callers test for null rather than INVALID_HANDLE_VALUE, so a file that could not be created is
  // simply skipped.
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// False when the file took only part, or none.
bool WriteAll(HANDLE file, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    // WriteFile takes a DWORD count, so a size above MAXDWORD goes out in several calls, and a
    // short write goes on from where it stopped.
    DWORD part = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    DWORD written = 0;
    // With zero bytes taken the loop would make no progress, so this counts as failure.
    if (!::WriteFile(file, next, part, &written, nullptr) || written == 0) {
      return false;
    }
    next += written;
    size -= written;
  }
  return true;
}
}  // namespace

CaptureWriter::CaptureWriter(const DeviceEmulator& device, const std::string& path)
    : m_device(device),
      m_statePath(path + ".state"),
      m_bytesFile(CreateOutputFile(path)),
      m_sizesFile(CreateOutputFile(path + ".sizes")),
      m_stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  // Written before the thread starts, so the .state file exists as soon as the writer is built.
  WriteState();
  m_thread = std::thread(&CaptureWriter::Run, this);
}

CaptureWriter::~CaptureWriter() {
  ::SetEvent(m_stop.get());
  if (m_thread.joinable()) m_thread.join();
  // After the join no other thread touches m_nextWrite, so this last flush picks up whatever
  // arrived since the final tick.
  Flush();
}

void CaptureWriter::Run() {
  while (::WaitForSingleObject(m_stop.get(), kFlushIntervalMs) == WAIT_TIMEOUT) Flush();
}

void CaptureWriter::Flush() {
  std::vector<unsigned char> bytes;
  std::vector<size_t> sizes;
  m_nextWrite = m_device.Capture().CopyWritesSince(m_nextWrite, bytes, sizes);
  // A capture file that refuses a write stays short; the .state counts all.
  if (!bytes.empty() && m_bytesFile) WriteAll(m_bytesFile.get(), bytes.data(), bytes.size());
  if (!sizes.empty() && m_sizesFile) {
    std::string lines;
    for (size_t size : sizes) lines += std::to_string(size) + "\r\n";
    WriteAll(m_sizesFile.get(), lines.data(), lines.size());
  }
  WriteState();
}

// present=0|1, presence_opens, out_opens, in_opens, replies_taken, writes,
// bytes; replaced whole (write a new file, then rename) when it changes.
void CaptureWriter::WriteState() {
  char text[kStateLineBytes * 8];
  std::snprintf(text, sizeof text,
                "present=%d\r\npresence_opens=%u\r\nout_opens=%u\r\nin_opens=%u\r\n"
                "replies_taken=%u\r\nwrites=%zu\r\nbytes=%llu\r\n",
                m_device.IsPresent() ? 1 : 0, m_device.OpenCount(DevicePipe::kPresence),
                m_device.OpenCount(DevicePipe::kOut), m_device.OpenCount(DevicePipe::kIn),
                m_device.RepliesTaken(), m_nextWrite, m_device.Capture().TotalBytes());
  // Unchanged text writes nothing, so an idle device does not cause a file replace every 20 ms.
  if (m_lastState == text) return;
  std::string temporary = m_statePath + ".new";
  {
    UniqueHandle file(CreateOutputFile(temporary));
    // Tried again at the next flush; a reader never sees a partial state.
    if (!file || !WriteAll(file.get(), text, std::char_traits<char>::length(text))) return;
  }
  // m_lastState changes only after the rename succeeds, so a failed replace is tried again at the
  // next flush.
  if (::MoveFileExA(temporary.c_str(), m_statePath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    m_lastState = text;
  }
}
