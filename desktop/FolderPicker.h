#pragma once
// The system's folder picker, modal to `owner`: the folder dialog where the
// system has it, the older folder browser otherwise. Paths are UTF-8; the
// thread must be in a COM apartment.
#include <windows.h>

#include <string>

// False when the person cancelled or nothing could be shown.
bool PickFolder(HWND owner, const std::string& title, const std::string& startFolder,
                std::string& folder);
