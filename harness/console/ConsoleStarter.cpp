// ConsoleStarter c <event name> <program command line...>
//
// A batch file's stand-in: takes a console of its own, starts the program on
// it (with no output handles, so that the program attaches to this console
// as it does to a script's), waits until the named event is set, sends the
// console's Ctrl+C to every process on it, and ends with the
// program's exit code once it has ended.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/UniqueResource.h"

namespace {
constexpr DWORD kGoWaitMs = 120000;
constexpr DWORD kExitWaitMs = 120000;
// Exit codes of the starter's own failures, far from the program's.
constexpr int kBadArguments = 201;
constexpr int kNoConsole = 202;
constexpr int kNotStarted = 203;
constexpr int kNeverTold = 204;
constexpr int kEventNotSent = 205;
constexpr int kProgramDidNotEnd = 206;

// The starter outlives its own console's events: it reports the exit code.
// Not SetConsoleCtrlHandler(nullptr, TRUE): the program would inherit it.
BOOL WINAPI KeepStarter(DWORD) { return TRUE; }

// The rest of the command line after `words` blank-separated words, which
// hold no quotes.
const wchar_t* AfterWords(const wchar_t* line, int words) {
  bool quoted = false;
  // The starter's own name may be quoted.
  for (int word = 0; word <= words; ++word) {
    while (*line == L' ' || *line == L'\t') ++line;
    while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
      if (*line == L'"') quoted = !quoted;
      ++line;
    }
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return kBadArguments;
  // Only Ctrl+C: Wine refuses to send a console's Ctrl+Break.
  if (std::strcmp(argv[1], "c") != 0) return kBadArguments;
  const UniqueHandle go(::OpenEventA(SYNCHRONIZE, FALSE, argv[2]));
  if (!go) return kBadArguments;

  ::FreeConsole();
  if (!::AllocConsole()) return kNoConsole;
  ::SetConsoleCtrlHandler(KeepStarter, TRUE);

  std::wstring commandLine = AfterWords(::GetCommandLineW(), 2);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // No handles: the program finds no output and attaches to this console.
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return kNotStarted;
  }
  const UniqueHandle thread(process.hThread);
  const UniqueHandle program(process.hProcess);
  const HANDLE waits[] = {go.get(), program.get()};
  const DWORD woken = ::WaitForMultipleObjects(2, waits, FALSE, kGoWaitMs);
  if (woken != WAIT_OBJECT_0) return kNeverTold;
  if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return kEventNotSent;
  if (::WaitForSingleObject(program.get(), kExitWaitMs) != WAIT_OBJECT_0) {
    return kProgramDidNotEnd;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(program.get(), &code);
  return static_cast<int>(code);
}
