#pragma once
// What the update run hands to its workers and back. There are no locks:
// each value has one writer at a time and is handed over by order. The run
// writes before it starts a worker (the thread's start orders those stores);
// a worker's last stores are ordered before its flag below, which it sets
// with release and the run reads with acquire, or before its thread's end,
// which the run waits on.
#include <windows.h>

#include <atomic>

class PipeCalls;

// The current update image (header and payload), in a block the run owns;
// the image sender reads it from its start until it ends or sets its done
// flag, and the run keeps the block for the next image.
extern BYTE* g_pImage;
extern DWORD g_nImageSize;
// Set by the image sender before its failed flag when it leaves a write in
// flight that the system may still read from the block: the run then leaves
// the block to the system, neither freed nor used again.
extern std::atomic<LONG> g_bImageLeftInUse;
// Payload bytes the device has taken, in whole writes; read by the run once
// the sender has ended.
extern std::atomic<DWORD> g_nImageSent;
// The stage's "PIPE00" handle, owned and closed by the image sender.
extern HANDLE g_hPipeOut;
// Set by the image sender as its very last act: g_bStageDone when every
// byte of its image went out, g_bStageFailed when it had to give up; neither
// when it stopped before its image (g_bStopBeforeImage).
extern std::atomic<LONG> g_bStageDone;
extern std::atomic<LONG> g_bStageFailed;
// Set by the update run when the dialog closes while a sender works: a
// sender whose start command the device has not taken yet stops without
// sending anything of its image; once it has, the image goes out whole.
extern std::atomic<LONG> g_bStopBeforeImage;
// Set by the update run when the run's time limit passes: the sender stops
// at once, its write in flight cancelled, inside the image too.
extern std::atomic<LONG> g_bStopNow;

// What every image sender works with besides its image, taken as it starts:
// the pipe calls beneath its deadlines (nullptr: the real ones) and how long
// it gives a payload chunk (kChunkGiveUpMs in update/ImageSender.h). The
// program keeps these; a test may put shorter limits or calls of its own in
// place.
struct SenderSetup {
  PipeCalls* calls;
  DWORD chunkGiveUpMs;
};
extern SenderSetup g_senderSetup;

// The calls beneath every identification listener's deadlines; nullptr:
// the real ones. A test may put calls of its own in place.
extern PipeCalls* g_listenerCalls;
