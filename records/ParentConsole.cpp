#include "records/ParentConsole.h"

#include <windows.h>

#include "files/Utf8Path.h"

namespace {
constexpr char kLineEnd[] = "\r\n";

std::string WithLineEnds(const std::string& text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    if (c != '\r') lines += c;
  }
  return lines + kLineEnd;
}
}  // namespace

void ParentConsole::FindTarget() {
  m_target = Target::kNone;
  const HANDLE given = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (given && given != INVALID_HANDLE_VALUE && ::GetFileType(given) != FILE_TYPE_UNKNOWN) {
    m_output = given;
    m_target = Target::kHandle;
    return;
  }
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  m_console.reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  if (m_console) m_target = Target::kConsole;
}

void ParentConsole::WriteLine(const std::string& text) {
  if (m_target == Target::kUnknown) FindTarget();
  const std::string lines = WithLineEnds(text);
  DWORD written = 0;
  switch (m_target) {
    case Target::kUnknown:
    case Target::kNone:
      return;
    case Target::kHandle: {
      DWORD mode = 0;
      // A console handed down as it is takes wide text; a file or pipe UTF-8.
      if (!::GetConsoleMode(m_output, &mode)) {
        ::WriteFile(m_output, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
        return;
      }
      break;
    }
    case Target::kConsole:
      break;
  }
  std::wstring wide;
  if (!WideFromUtf8(lines.c_str(), wide)) return;
  const HANDLE console = m_target == Target::kConsole ? m_console.get() : m_output;
  ::WriteConsoleW(console, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
}
