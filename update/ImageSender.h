#pragma once
// The image sender: writes the current update image (g_pImage, g_nImageSize)
// to the device through g_hPipeOut: the 20-byte start command, waited for
// until the device takes it, then the payload in chunks of at most
// kChunkSize bytes, moving the progress after each chunk that changes its
// position. Each write is issued once and waited for until it completes: a
// device that has taken part of a chunk and pauses gets the rest of it, and
// no byte twice. The next chunk's write is issued while the device takes the
// one before; a write that does not complete ends the stage, the one after
// it cancelled.
// It reads the image block, which stays the run's, and owns the pipe from its
// start and closes it. A write it leaves in flight that the system may still
// read from the block is said in g_bImageLeftInUse.
// Ends by setting g_bStageDone when every byte went out, or g_bStageFailed
// when a write failed (a broken pipe), a chunk was not taken in time or the
// block holds no whole image; sets neither when told to stop
// (g_bStopBeforeImage) before the device took the start command. Returns 0.
#include <windows.h>

// The payload goes out in writes of at most this many bytes.
constexpr DWORD kChunkSize = 2048;
// A payload chunk the device has not taken after this long, in real time, is
// given up: the device is stuck, and the stage fails instead of waiting for
// good. The start command has no such limit: a device may erase its memory
// first, and only a close of the dialog gives it up.
constexpr DWORD kChunkGiveUpMs = 30000;
// The bar's range: one progress unit is a hundredth of the payload.
constexpr DWORD kProgressUnits = 100;

UINT __cdecl ImageSendThread(LPVOID view);
