#pragma once
// The English texts of three message boxes, which lang.ini may translate
// under the keys of text/LangKeys.h; without them these show.
constexpr char kLibraryUnloaded[] = "ZumelUSB.dll unloaded";
// A stage failed, or the device went while an update was under way.
constexpr char kDownloadFailed[] = "USB Download Fail !!! Try Again !";
// The device did not answer the identification request with 'T'.
constexpr char kNotOurDevice[] = "This is Not KALDER !";
// Asked before a driver installer found only in the current folder is
// started; the installer's full path goes in its place.
constexpr char kInstallerQuestion[] =
    "The driver installer was not found beside this program, only in the current folder:\n\n"
    "%s\n\nStart it?";
