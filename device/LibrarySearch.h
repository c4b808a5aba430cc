#pragma once
// Libraries loaded by bare name ("ZumelUSB.dll") are looked for only beside
// the program and in the system folders: never in the current folder, which
// holds the update files (often a downloads folder where anything may lie),
// nor on PATH. Call once at start-up, before anything loads a library.
void LimitLibrarySearch();
