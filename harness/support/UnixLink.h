#pragma once
// A symbolic link of the system Wine runs on, made with its own ln, which
// Wine starts like any program: Wine follows such a link to a file as the
// file itself, as a planted link would be followed. Paths are UTF-8.
#include <string>

// The Unix form of a Windows path; empty when Wine has none (not Wine).
std::string UnixPathOf(const std::string& path);

// Makes `linkPath` a link to `unixTarget` (a Unix path, which need not
// exist); false when it did not appear.
bool MakeUnixLink(const std::string& unixTarget, const std::string& linkPath);
