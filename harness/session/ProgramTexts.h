#pragma once
// Texts the program shows that lang.ini does not hold.
// TODO(integrator): kLibraryUnloaded, kDownloadFailed and kNotOurDevice are
// defined in app/QuelvoDlg.cpp's anonymous namespace; include their header
// here instead once they have one. The About box's caption is in app/Quelvo.rc.

constexpr char kLibraryUnloaded[] = "ZumelUSB.dll unloaded";
constexpr char kDownloadFailed[] = "USB Download Fail !!! Try Again !";
constexpr char kNotOurDevice[] = "This is Not KALDER !";
constexpr char kAboutCaption[] = "About Download";
// Every message box's caption: the program's file name without ".exe".
constexpr char kBoxCaption[] = "Quelvo";
