#pragma once
// Lines for whoever started the program from a console (a bench script):
// the usage, a command line not understood, the end of each unattended run.
// They go to the output the starter handed the program (a redirection into
// a file or pipe), or else to the console of the process that started it,
// attached to for the purpose. Started from Explorer the program has
// neither, and nothing is written. Nobody may be reading either (a full
// pipe, a paused console): the lines are queued and written by a thread of
// their own, never by the caller (records/OutputQueue.h).
#include <string>

#include "records/OutputQueue.h"

class ParentConsole {
 public:
  ParentConsole() = default;
  ParentConsole(const ParentConsole&) = delete;
  ParentConsole& operator=(const ParentConsole&) = delete;

  // Finds the output now rather than at the first line: once attached, the
  // starter's console sends its Ctrl+C and close events here too.
  void Prepare();
  // `text` is UTF-8; each line of it ends with CR LF as written. Never
  // waits for the output.
  void WriteLine(const std::string& text);
  // Lines that could not wait for the output: too many were waiting.
  unsigned Dropped() const { return m_queue.Dropped(); }

 private:
  enum class Target { kUnknown, kNone, kOutput };

  void FindTarget();

  Target m_target = Target::kUnknown;
  OutputQueue m_queue;
};
