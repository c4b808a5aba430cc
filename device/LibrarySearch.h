#pragma once
// Libraries loaded by bare name ("ZumelUSB.dll") are looked for only beside
// the program and in the system folders: never in the current folder, which
// holds the update files (often a downloads folder where anything may lie),
// nor on PATH. Where the system lacks SetDefaultDllDirectories (Windows 7
// without its security update), only the current folder is taken out: the
// folders on PATH are still searched. Call once at start-up, before anything
// loads a library.
void LimitLibrarySearch();
