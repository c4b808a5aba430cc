#pragma once
// A folder's update files made from the stage table (update/UpdateStages.h):
// one image per stage, however many stages there are, for the tests that
// send a whole folder.
#include <functional>
#include <string>
#include <vector>

#include "harness/session/WireReference.h"
#include "harness/support/Bytes.h"

// The folder of update files that /auto and /repeat tests name with
// /folder, in the program's current folder: relative and with a blank, so
// that the command line's quoting and the current folder both take part.
constexpr char kFilesFolder[] = "update files";

// The payload of the first stage's image of EveryStageImage: eight chunks,
// deep enough for a fault to fall inside it.
constexpr size_t kFirstStagePayload = 8 * wire::kChunkBytes;

// One image per stage, in stage order; stage N's image has seed `firstSeed`
// + N and the payload `payloadOf(N)`.
std::vector<Bytes> StageImages(const std::function<size_t(int stage)>& payloadOf,
                               unsigned firstSeed);

// One image per stage of sizes that end on and off a chunk: the first
// kFirstStagePayload, then a chunk and a byte, 4 bytes, 3000 bytes, and so
// on again for any stage after those.
std::vector<Bytes> EveryStageImage();

// Each image that is not empty, under its stage's file name in `folder`;
// false when one was not written whole.
bool WriteStageImages(const std::string& folder, const std::vector<Bytes>& images);
