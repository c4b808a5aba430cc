#pragma once
// The update stages in the order they run: each stage's file in the current
// folder and the status text shown while it runs. The image file goes
// before the PCM file.
#include "text/LangKeys.h"

struct UpdateStage {
  const char* fileName;   // in the current folder
  const char* statusKey;  // in section "message" of lang.ini
  // Which of the dialog's path members holds the stage's path: the dialog
  // keeps them in another order than the stages run, as the original dialog
  // does; nothing else depends on that order.
  int pathSlot;
};

constexpr UpdateStage kUpdateStages[] = {
    {"firmware.qv9", lang::kStageFirmware, 0},
    {"KALDER_IMG.qv9", lang::kStageImage, 2},
    {"KALDER_PCM.qv9", lang::kStagePcm, 1},
    {"fdata.qvx", lang::kStageData, 3},
};

// Every array with one entry per stage is sized by this; one filled from a
// list checks the list's length against it.
constexpr int kStageCount = static_cast<int>(sizeof kUpdateStages / sizeof kUpdateStages[0]);
