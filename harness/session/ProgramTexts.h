#pragma once
// Texts the program shows beside lang.ini's: the English of the three box
// texts that lang.ini may translate, and what the tests see of its resources
// (the About box's caption is in app/Quelvo.rc).
#include "device/BoxTexts.h"

constexpr char kAboutCaption[] = "About Download";
// Every message box's caption: the program's file name without ".exe".
constexpr char kBoxCaption[] = "Quelvo";
