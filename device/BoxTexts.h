#pragma once
// The English texts of three message boxes, which lang.ini may translate
// under the keys of text/LangKeys.h; without them these show.
constexpr char kLibraryUnloaded[] = "ZumelUSB.dll unloaded";
// A stage failed, or the device went while an update was under way.
constexpr char kDownloadFailed[] = "USB Download Fail !!! Try Again !";
// The device did not answer the identification request with 'T'.
constexpr char kNotOurDevice[] = "This is Not KALDER !";
