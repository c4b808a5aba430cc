/*
 * Finds the program's host process by scanning the numbered /proc entries through Wine's Z: drive
 * for a command line that contains the program's path, ignoring case. It keeps the path of that
 * process's stat file. BusySeconds rereads the stat file on every call and adds its user and
 * system times.
 */
#include "bench/UnixProcessCpu.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
constexpr char kProc[] = "Z:\\proc\\";
// The host's clock ticks per second, in which /proc counts times.
constexpr double kTicksPerSecond = 100;
// Fields 14 and 15 of /proc/<pid>/stat: user and system time.
constexpr int kUserTimeField = 14;

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A file that cannot be opened yields an empty string, which simply matches nothing.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
}  // namespace

UnixProcessCpu::UnixProcessCpu(const std::string& windowsPath) {
  const std::string wanted = Lowered(windowsPath);
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((std::string(kProc) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // Only numeric entries are processes, so entries such as self are passed over.
    if (!std::isdigit(static_cast<unsigned char>(found.cFileName[0]))) continue;
    const std::string entry = std::string(kProc) + found.cFileName;
    // A substring match: the first process whose command line mentions the path is kept, and the
    // search stops there.
    if (Lowered(FileText(entry + "\\cmdline")).find(wanted) != std::string::npos) {
      m_statPath = entry + "\\stat";
      break;
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

double UnixProcessCpu::BusySeconds() const {
  if (m_statPath.empty()) return -1;
  const std::string stat = FileText(m_statPath);
  // The command name, field 2, is in parentheses and may hold spaces.
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return -1;
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string field;
  double busy = 0;
  // Counting starts at 3, right after the name. E.g. fields 14 and 15 holding 250 and 50 ticks
  // give 300 / 100 = 3 seconds.
  for (int number = 3; number <= kUserTimeField + 1 && fields >> field; ++number) {
    if (number >= kUserTimeField) busy += std::atof(field.c_str());
  }
  return busy / kTicksPerSecond;
}
