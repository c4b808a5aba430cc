#pragma once
// Texts the program shows beside lang.ini's: the English of the three box
// texts that lang.ini may translate, and what the tests see of its resources.
#include <string>

#include "app/Captions.h"
#include "harness/session/BoxTexts.h"
#include "harness/uidriver/AppFolder.h"

constexpr char kAboutCaption[] = QUELVO_ABOUT_CAPTION;
// Every message box's caption: the program's file name without ".exe".
inline const std::string kBoxCaption(uidriver::kProgramName,
                                     sizeof uidriver::kProgramName - sizeof ".exe");
