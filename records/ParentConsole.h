#pragma once
// Lines for whoever started the program from a console (a bench script):
// the usage, a command line not understood, the end of each unattended run.
// They go to the output the starter handed the program (a redirection into
// a file or pipe), or else to the console of the process that started it,
// attached to for the purpose. Started from Explorer the program has
// neither, and nothing is written.
#include <string>

#include "base/UniqueResource.h"

class ParentConsole {
 public:
  ParentConsole() = default;
  ParentConsole(const ParentConsole&) = delete;
  ParentConsole& operator=(const ParentConsole&) = delete;

  // `text` is UTF-8; each line of it ends with CR LF as written.
  void WriteLine(const std::string& text);

 private:
  enum class Target { kUnknown, kNone, kHandle, kConsole };

  void FindTarget();

  Target m_target = Target::kUnknown;
  // The starter's output handle is the starter's: not closed here.
  HANDLE m_output = nullptr;
  // CONOUT$ of the parent's console, opened by us.
  UniqueHandle m_console;
};
