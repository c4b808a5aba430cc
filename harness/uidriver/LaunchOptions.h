#pragma once
// How to start a program: which file, with what arguments, from which
// current folder, with which variables added to our environment. Paths and
// arguments are UTF-8.
#include <windows.h>

#include <string>

#include "harness/uidriver/EnvironmentBlock.h"

namespace uidriver {

struct LaunchOptions {
  std::string program;               // full path of the .exe
  std::string arguments;             // appended to the quoted program path; may be empty
  std::string currentFolder;         // empty: ours
  EnvironmentVariables environment;  // added to or replacing ours
  // An inheritable handle handed to the program as its standard output and
  // error, as a script's redirection does; null: none.
  HANDLE standardOutput = nullptr;
};

}  // namespace uidriver
