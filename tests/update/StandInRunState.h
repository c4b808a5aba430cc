#pragma once
// The dialog's state that an update run works on, held by a test that stands
// in for the dialog. A fixture derives from it before its run, so that the
// run's references are to live members.
#include "framework/AfxString.h"
#include "update/UpdateRun.h"

struct StandInRunState {
  UpdateRunState Refs() {
    return {deviceReady, updating, awaitingNextDevice, stageFile, stagePath};
  }

  bool deviceReady = true;
  bool updating = false;
  bool awaitingNextDevice = false;
  bool stageFile[kStageCount] = {};
  CString stagePath[kStageCount];
};
