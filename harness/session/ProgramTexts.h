#pragma once
// Texts the program shows that lang.ini does not hold: the fixed box texts
// from the product, and what the tests see of its resources (the About box's
// caption is in app/Quelvo.rc).
#include "device/BoxTexts.h"

constexpr char kAboutCaption[] = "About Download";
// Every message box's caption: the program's file name without ".exe".
constexpr char kBoxCaption[] = "Quelvo";
