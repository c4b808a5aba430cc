/*
 * Finds, once, where console lines go: the standard output handle when it is usable, otherwise the
 * parent's console opened as CONOUT$. Each line gets CR LF endings and is handed to an OutputQueue
 * whose thread writes it.
 */
#include "records/ParentConsole.h"

#include <windows.h>

#include <utility>

namespace {
constexpr char kLineEnd[] = "\r\n";

// Each LF becomes CR LF and each CR is dropped, so "a\r\nb" gives "a\r\nb\r\n".
std::string WithLineEnds(const std::string& text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    if (c != '\r') lines += c;
  }
  return lines + kLineEnd;
}
}  // namespace

void ParentConsole::Prepare() {
  if (m_target == Target::kUnknown) FindTarget();
}

void ParentConsole::FindTarget() {
  // Set first so that any failure below leaves kNone and Prepare never searches again.
  m_target = Target::kNone;
  const HANDLE given = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (given && given != INVALID_HANDLE_VALUE && ::GetFileType(given) != FILE_TYPE_UNKNOWN) {
    DWORD mode = 0;
    // A console handed down as it is takes wide text; a file or pipe UTF-8.
    const bool console = ::GetConsoleMode(given, &mode) != FALSE;
    // The starter's output handle is the starter's: not closed here.
    if (m_queue.Start(given, console ? OutputQueue::Kind::kConsole : OutputQueue::Kind::kBytes)) {
      m_target = Target::kOutput;
    }
    // No parent console is tried once a usable handle was found.
    return;
  }
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  UniqueHandle console(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  if (!console) return;
  const HANDLE output = console.get();
  if (m_queue.Start(output, OutputQueue::Kind::kConsole, std::move(console))) {
    m_target = Target::kOutput;
  }
}

void ParentConsole::WriteLine(const std::string& text) {
  Prepare();
  if (m_target != Target::kOutput) return;
  m_queue.Queue(WithLineEnds(text));
}
