#pragma once
// The image sender: writes the current update image (g_pImage, g_nImageSize)
// to the device through g_hPipeOut: the 20-byte start command, offered until
// the device takes it, then the payload in chunks of at most 2048 bytes,
// moving the progress after each chunk that changes its position.
// It owns the image block and the pipe from its start and releases both.
// Ends by setting g_bStageDone when every byte went out, or g_bStageFailed
// when a chunk could not be sent in time or the block holds no whole image;
// sets neither when told to stop (g_bStopBeforeImage) before the device took
// the start command. Returns 0.
#include <windows.h>

// The payload goes out in writes of at most this many bytes.
constexpr DWORD kChunkSize = 2048;
// Polls of one bounded wait (device/PipeTransfer) on each kind of write.
constexpr DWORD kStartCommandPollBudget = 1000;
constexpr DWORD kChunkPollBudget = 2000;
// A payload chunk the device has not taken after this long, in real time, is
// given up: the device is stuck, and the stage fails instead of waiting for
// good. The start command has no such limit.
constexpr DWORD kChunkGiveUpMs = 30000;
// One progress unit is a hundredth of the payload.
constexpr DWORD kProgressUnits = 100;

UINT __cdecl ImageSendThread(LPVOID view);
