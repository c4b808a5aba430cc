#include "update/ImageSender.h"

#include "device/PipeTransfer.h"
#include "update/DeadlineCalls.h"
#include "update/SenderView.h"
#include "update/SharedState.h"
#include "update/UpdateFile.h"

namespace {
// Before the first chunk: any position the sender computes differs from it.
constexpr int kNoPositionShown = -1;
// The bar is told a new position at most once a frame, and the last one
// always: each position costs the dialog's thread a repaint, time that the
// sender and the device need on a busy PC, and a small image goes out in
// fewer frames than it has positions.
constexpr ULONGLONG kProgressFrameMs = 20;

// A start command refused at its issue is tried this often, this far apart.
constexpr int kStartCommandTries = 5;
constexpr DWORD kStartCommandPauseMs = 250;
// How often a pause looks at the stop flag.
constexpr DWORD kStopLookMs = 10;

enum class SendEnd {
  kSent,
  // Told to stop: before the device took the start command nothing of the
  // image went out; stopped by the run's time limit, part of it may have.
  kStopped,
  kFailed,
  // A cancelled write never ended: the system may still read the image.
  kFailedImageInUse,
};

SendEnd NotSent(const PipeTransfer& transfer, SendEnd end) {
  return transfer.Usable() ? end : SendEnd::kFailedImageInUse;
}

// The bar's position once `sent` of `size` payload bytes are out. A step of
// a hundredth of the payload, at least a byte; past the range's end (a
// payload whose remainder outgrows the step) the bar stays full, and the
// last chunk fills it whatever the rounding left.
int ProgressPosition(DWORD sent, DWORD size, DWORD step) {
  const DWORD units = sent / step;
  return static_cast<int>(sent >= size || units > kProgressUnits ? kProgressUnits : units);
}

// A write that failed at its issue with one of these cannot go out later:
// the device or its pipe is gone.
bool PipeGone(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_INVALID_HANDLE || error == ERROR_NO_DATA;
}

bool Write(PipeTransfer& transfer, HANDLE pipe, const BYTE* data, DWORD length) {
  return transfer.TransferOnce(pipe, TransferDirection::kWrite, const_cast<BYTE*>(data), length) ==
         TransferOutcome::kCompleted;
}

// Payload writes out at once: the next chunk's write waits in the driver
// while the device takes the one before, so that the bus does not idle
// between two writes, as a USB host keeps it busy with queued transfers.
constexpr int kWritesInFlight = 2;

// The payload's writes: each issued once, in order, and counted as sent only
// once it has completed.
class PayloadWrites {
 public:
  PayloadWrites(PipeTransfer (&transfers)[kWritesInFlight], HANDLE pipe, const BYTE* payload,
                DWORD size)
      : m_transfers(transfers), m_pipe(pipe), m_payload(payload), m_size(size) {}

  // Issues writes until kWritesInFlight are out or the payload is; false
  // when one fails at its issue.
  bool IssueUpToTheLimit() {
    while (m_count < kWritesInFlight && m_issuedEnd < m_size) {
      const DWORD left = m_size - m_issuedEnd;
      const DWORD length = left <= kChunkSize ? left : kChunkSize;
      const int slot = (m_oldest + m_count) % kWritesInFlight;
      const PipeTransfer::StartEnd started = m_transfers[slot].Start(
          m_pipe, TransferDirection::kWrite, const_cast<BYTE*>(m_payload + m_issuedEnd), length);
      if (started == PipeTransfer::StartEnd::kFailed) return false;
      m_length[slot] = length;
      m_completed[slot] = started == PipeTransfer::StartEnd::kCompleted;
      ++m_count;
      m_issuedEnd += length;
    }
    return true;
  }

  // Waits for the oldest write and lets go of it: its length once it has
  // completed, 0 when it did not (or none was out).
  DWORD FinishOldest() {
    if (m_count == 0) return 0;
    const int slot = m_oldest;
    const bool done =
        m_completed[slot] || m_transfers[slot].Finish(m_pipe) == TransferOutcome::kCompleted;
    m_oldest = (m_oldest + 1) % kWritesInFlight;
    --m_count;
    return done ? m_length[slot] : 0;
  }

  // After a write that did not complete: the others still out are
  // cancelled and their ends awaited, so that nothing reads the image after.
  void CancelTheRest() {
    for (; m_count > 0; --m_count) {
      const int slot = (m_oldest + m_count - 1) % kWritesInFlight;
      if (!m_completed[slot]) m_transfers[slot].CancelStarted(m_pipe);
    }
  }

 private:
  PipeTransfer (&m_transfers)[kWritesInFlight];
  const HANDLE m_pipe;
  const BYTE* const m_payload;
  const DWORD m_size;
  DWORD m_issuedEnd = 0;
  int m_oldest = 0;
  int m_count = 0;
  DWORD m_length[kWritesInFlight] = {};
  bool m_completed[kWritesInFlight] = {};
};

bool AllUsable(const PipeTransfer (&transfers)[kWritesInFlight]) {
  for (const PipeTransfer& transfer : transfers) {
    if (!transfer.Usable()) return false;
  }
  return true;
}

// The payload, once the device has taken the start command: chunk by chunk,
// the bar told only when its position changes, at most once a frame (the
// sender does not wait on the dialog after every chunk).
SendEnd SendPayload(SenderView& view, PipeTransfer (&transfers)[kWritesInFlight],
                    DeadlineCalls& calls, HANDLE pipe, const BYTE* payload, DWORD size) {
  DWORD step = size / kProgressUnits;
  if (step == 0) step = 1;
  int shown = kNoPositionShown;
  ULONGLONG shownAtMs = 0;
  DWORD sent = 0;
  PayloadWrites writes(transfers, pipe, payload, size);
  while (sent < size) {
    // Each chunk has its own time: the limit is on a device that stops
    // taking data, not on a large image.
    calls.StartDeadline(g_senderSetup.chunkGiveUpMs, &g_bStopNow);
    const bool issued = writes.IssueUpToTheLimit();
    const DWORD length = writes.FinishOldest();
    sent += length;
    g_nImageSent.store(sent, std::memory_order_relaxed);
    // A write that did not complete, or a later one that could not be
    // issued, ends the stage once the writes before it are counted.
    if (length == 0 || (!issued && sent < size)) {
      writes.CancelTheRest();
      const SendEnd end = calls.Stopped() ? SendEnd::kStopped : SendEnd::kFailed;
      return AllUsable(transfers) ? end : SendEnd::kFailedImageInUse;
    }
    const int position = ProgressPosition(sent, size, step);
    if (position == shown) continue;
    const ULONGLONG nowMs = ::GetTickCount64();
    if (sent == size || nowMs - shownAtMs >= kProgressFrameMs) {
      view.ShowProgress(position);
      shown = position;
      shownAtMs = nowMs;
    }
  }
  return SendEnd::kSent;
}

// The start command, written again while it fails at its issue for another
// reason than a pipe that is gone: nothing of a write refused at its issue
// reached the device, so it cannot get the command twice. A few tries over
// about a second, each pause cut short by a stop.
bool WriteStartCommand(PipeTransfer& transfer, DeadlineCalls& calls, HANDLE pipe,
                       const BYTE* image) {
  for (int attempt = 1;; ++attempt) {
    if (Write(transfer, pipe, image, kStartCommandSize)) return true;
    if (!transfer.LastFailedAtIssue() || PipeGone(transfer.LastError()) ||
        attempt >= kStartCommandTries || calls.Stopped()) {
      return false;
    }
    for (DWORD waited = 0; waited < kStartCommandPauseMs && !calls.Stopped();
         waited += kStopLookMs) {
      ::Sleep(kStopLookMs);
    }
  }
}

// `size` is at least kHeaderCheckSize.
SendEnd SendImage(SenderView& view, HANDLE pipe, const BYTE* image, DWORD size) {
  DeadlineCalls calls(g_senderSetup.calls ? *g_senderSetup.calls : PipeCalls::Real());
  PipeTransfer transfers[kWritesInFlight] = {PipeTransfer(calls), PipeTransfer(calls)};
  PipeTransfer& transfer = transfers[0];
  // A device may take its time over the start command, as one that first
  // erases its memory: it is waited for until the device takes it or the run
  // tells the sender to stop. An unplugged device ends the program through
  // the presence watch meanwhile; a broken pipe fails the write at once.
  calls.StartDeadline(DeadlineCalls::kNoDeadline, &g_bStopBeforeImage);
  if (!WriteStartCommand(transfer, calls, pipe, image)) {
    return NotSent(transfer, calls.Stopped() ? SendEnd::kStopped : SendEnd::kFailed);
  }
  return SendPayload(view, transfers, calls, pipe, image + kImageHeaderSize,
                     size - kImageHeaderSize);
}
}  // namespace

UINT __cdecl ImageSendThread(LPVOID param) {
  SenderView& view = *static_cast<SenderView*>(param);
  g_bStageDone.store(0, std::memory_order_relaxed);
  view.DisableUpdateButton();

  // Without a header and four payload bytes the block holds no image: the
  // payload size would wrap below zero and the reads run past the block.
  const SendEnd end = g_nImageSize < kHeaderCheckSize
                          ? SendEnd::kFailed
                          : SendImage(view, g_hPipeOut, g_pImage, g_nImageSize);
  if (end == SendEnd::kSent) view.ShowImageSent();

  // A block the system may still read is left to it on purpose: the run
  // neither frees nor reuses it.
  g_bImageLeftInUse.store(end == SendEnd::kFailedImageInUse ? 1 : 0, std::memory_order_relaxed);
  g_pImage = nullptr;
  ::CloseHandle(g_hPipeOut);
  g_hPipeOut = INVALID_HANDLE_VALUE;

  // A stopped sender has failed nothing: the run ends with the dialog. The
  // flag is the last store: what the run reads after it is ordered before.
  if (end == SendEnd::kSent) {
    g_bStageDone.store(1, std::memory_order_release);
  } else if (end != SendEnd::kStopped) {
    g_bStageFailed.store(1, std::memory_order_release);
  }
  return 0;
}
