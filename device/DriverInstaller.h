#pragma once
// Where the driver installer is started from. The program's own folder is
// where it ships; the current folder holds the update files, often a
// downloads folder where anyone may have put a program of that name, so one
// found only there is started only once the user has agreed.
#include "base/FixedText.h"

// The installer's file name, in either folder.
constexpr char kDriverInstallerName[] = "Prossel.exe";

enum class InstallerPlace {
  kNone,               // in neither folder, or its path does not fit
  kProgramFolder,      // started as it is
  kOnlyCurrentFolder,  // started only if the user agrees
};

// Paths are UTF-8.

// Looks for `installerName` in `programFolder`, then in `currentFolder`
// (not asked where both are the same folder). `path` gets the installer's
// full path, or the empty text for kNone.
InstallerPlace FindDriverInstaller(const char* programFolder, const char* currentFolder,
                                   const char* installerName, FixedText& path);

// The folder of the running program, without a trailing separator; false
// when its path does not fit.
bool ProgramFolder(FixedText& folder);

// Starts the installer at `path`, in its own folder, and does not wait for it. A missing or
// failing installer goes unnoticed: the shell shows no error box of its own,
// which would stop the watch until answered.
void LaunchDriverInstaller(const char* path);
