#pragma once
// What the tests expect of three message boxes when lang.ini does not
// translate them: their English, written apart from the built-in English of
// text/LangKeys.h, so that a changed text there shows.
constexpr char kLibraryUnloaded[] = "ZumelUSB.dll unloaded";
// A stage failed, or the device went while an update was under way.
constexpr char kDownloadFailed[] = "USB Download Fail !!! Try Again !";
// The device did not answer the identification request with 'T'.
constexpr char kNotOurDevice[] = "This is Not KALDER !";
