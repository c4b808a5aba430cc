#pragma once
// The demo folder of the run command and of the bench: one update file per
// stage, with payloads of the sizes real ones have.
#include <cstddef>
#include <string>

#include "update/UpdateStages.h"

constexpr size_t kBytesPerKiB = 1024;
constexpr size_t kDemoPayloadBytes[] = {384 * kBytesPerKiB, 3072 * kBytesPerKiB,
                                        1536 * kBytesPerKiB, 640 * kBytesPerKiB};
static_assert(sizeof kDemoPayloadBytes / sizeof kDemoPayloadBytes[0] == kStageCount,
              "one demo payload per stage");

// Writes every stage's file into `folder`; false when one was not written whole.
bool WriteDemoImages(const std::string& folder);
