#pragma once
// Captions of the program's windows that no text table changes, read by
// Quelvo.rc and by the tests that find the windows by them. Plain string
// literals, so that the resource compiler can read them too.

#define QUELVO_ABOUT_CAPTION "About Download"
