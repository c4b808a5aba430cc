/*
 * Defines the state shared with the image sender: the image buffer and its size, the output pipe
 * handle, atomic progress and stop flags, and the sender's setup.
 */
#include "update/SharedState.h"

#include "update/ImageSender.h"

BYTE* g_pImage = nullptr;
DWORD g_nImageSize = 0;
std::atomic<LONG> g_bImageLeftInUse{0};
std::atomic<DWORD> g_nImageSent{0};
HANDLE g_hPipeOut = INVALID_HANDLE_VALUE;
std::atomic<LONG> g_bStageDone{0};
std::atomic<LONG> g_bStageFailed{0};
std::atomic<LONG> g_bStopBeforeImage{0};
std::atomic<LONG> g_bStopNow{0};
SenderSetup g_senderSetup = {nullptr, kChunkGiveUpMs};
PipeCalls* g_listenerCalls = nullptr;
