#include "update/ImageSender.h"

#include "device/PipeTransfer.h"
#include "text/LangKeys.h"
#include "text/LangText.h"
#include "update/DeadlineCalls.h"
#include "update/SenderView.h"
#include "update/SharedState.h"
#include "update/UpdateFile.h"

namespace {
// Before the first chunk: any position the sender computes differs from it.
constexpr int kNoPositionShown = -1;
// Between attempts that failed at once (a broken pipe), so the retries do not
// spin a core.
constexpr DWORD kRetryPauseMs = 10;

// Offers one write until the device takes it: a transfer that does not
// complete is issued again until it completes or its calls say it is over.
// A completed write counts as whole: the byte count it reports is not
// examined, so a library that reports too few never gets any byte twice.
bool WriteUntilTaken(PipeTransfer& transfer, const DeadlineCalls& calls, HANDLE pipe,
                     const BYTE* data, DWORD length, DWORD pollBudget) {
  for (;;) {
    if (transfer.BoundedTransfer(pipe, TransferDirection::kWrite, const_cast<BYTE*>(data), length,
                                 pollBudget) == TransferOutcome::kCompleted) {
      return true;
    }
    if (!transfer.Usable() || calls.Over()) return false;
    ::Sleep(kRetryPauseMs);
  }
}

enum class SendEnd {
  kSent,
  // Told to stop before the device took the start command: nothing of the
  // image went out.
  kStopped,
  kFailed,
  // A cancelled write never ended: the system may still read the image.
  kFailedImageInUse,
};

SendEnd NotSent(const PipeTransfer& transfer, SendEnd end) {
  return transfer.Usable() ? end : SendEnd::kFailedImageInUse;
}

// The payload, once the device has taken the start command: chunk by chunk,
// the bar told only when its position changes (the same positions, and the
// sender does not wait on the dialog after every chunk).
SendEnd SendPayload(SenderView& view, PipeTransfer& transfer, DeadlineCalls& calls, HANDLE pipe,
                    const BYTE* payload, DWORD size) {
  DWORD step = size / kProgressUnits;
  if (step == 0) step = 1;
  int shown = kNoPositionShown;
  while (g_nImageSent < size) {
    const DWORD left = size - g_nImageSent;
    const DWORD chunk = left <= kChunkSize ? left : kChunkSize;
    // Each chunk has its own time: the limit is on a device that stops
    // taking data, not on a large image.
    calls.StartDeadline(g_senderSetup.chunkGiveUpMs);
    if (!WriteUntilTaken(transfer, calls, pipe, payload + g_nImageSent, chunk, kChunkPollBudget)) {
      return NotSent(transfer, SendEnd::kFailed);
    }
    g_nImageSent += chunk;
    const int position = static_cast<int>(g_nImageSent / step);
    if (position != shown) {
      view.ShowProgress(position);
      shown = position;
    }
  }
  return SendEnd::kSent;
}

// `size` is at least kHeaderCheckSize.
SendEnd SendImage(SenderView& view, HANDLE pipe, const BYTE* image, DWORD size) {
  DeadlineCalls calls(g_senderSetup.calls ? *g_senderSetup.calls : PipeCalls::Real());
  PipeTransfer transfer(calls);
  // A device may take its time over the start command, as one that first
  // erases its memory: it is offered for as long as it takes, until the run
  // tells the sender to stop. An unplugged device ends the program through
  // the presence watch meanwhile.
  calls.StartDeadline(DeadlineCalls::kNoDeadline, &g_bStopBeforeImage);
  if (!WriteUntilTaken(transfer, calls, pipe, image, kStartCommandSize, kStartCommandPollBudget)) {
    return NotSent(transfer, SendEnd::kStopped);
  }
  return SendPayload(view, transfer, calls, pipe, image + kImageHeaderSize,
                     size - kImageHeaderSize);
}
}  // namespace

UINT __cdecl ImageSendThread(LPVOID param) {
  SenderView& view = *static_cast<SenderView*>(param);
  g_bStageDone = 0;
  view.DisableUpdateButton();

  // Without a header and four payload bytes the block holds no image: the
  // payload size would wrap below zero and the reads run past the block.
  const SendEnd end = g_nImageSize < kHeaderCheckSize
                          ? SendEnd::kFailed
                          : SendImage(view, g_hPipeOut, g_pImage, g_nImageSize);
  if (end == SendEnd::kSent) {
    // Its own buffer: the dialog's thread looks texts up meanwhile.
    FixedText text;
    view.ShowResult(LookUpLangText(lang::kSectionMessage, lang::kImageSent, text));
  }

  // A block the system may still read is left to it on purpose.
  if (end != SendEnd::kFailedImageInUse) ::HeapFree(::GetProcessHeap(), 0, g_pImage);
  g_pImage = nullptr;
  ::CloseHandle(g_hPipeOut);
  g_hPipeOut = INVALID_HANDLE_VALUE;

  // A stopped sender has failed nothing: the run ends with the dialog.
  if (end == SendEnd::kSent) {
    g_bStageDone = 1;
  } else if (end != SendEnd::kStopped) {
    g_bStageFailed = 1;
  }
  return 0;
}
