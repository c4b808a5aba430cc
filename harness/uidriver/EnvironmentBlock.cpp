/*
 * Copies the calling process's environment into a list of NAME=value strings, lets callers replace
 * or add entries by name, and flattens the list into the double-null-terminated block that process
 * creation takes. The copy is made once, in the constructor, so later changes to our own
 * environment are not seen. Data rebuilds the block on each call, which ends the validity of
 * pointers it returned before.
 */
#include "harness/uidriver/EnvironmentBlock.h"

#include <windows.h>

#include <cstring>

namespace uidriver {
namespace {

// The block that GetEnvironmentStringsA hands out, freed when done.
class ProcessEnvironment {
 public:
  ProcessEnvironment() : m_strings(::GetEnvironmentStringsA()) {}
  ~ProcessEnvironment() {
    if (m_strings) ::FreeEnvironmentStringsA(m_strings);
  }
  ProcessEnvironment(const ProcessEnvironment&) = delete;
  ProcessEnvironment& operator=(const ProcessEnvironment&) = delete;
  const char* get() const { return m_strings; }

 private:
  char* m_strings;
};

// Entries such as "=C:=C:\folder" start with '=': their name runs to the
// second '='.
std::string NameOf(const std::string& entry) {
  // Searching from index 1 skips a leading '=': for "=C:=C:\folder" the name is "=C:", for
  // "PATH=x" it is "PATH". An entry with no '=' after its first character gives npos, and then the
  // whole entry is the name.
  std::size_t equals = entry.find('=', 1);
  return entry.substr(0, equals);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

EnvironmentBlock::EnvironmentBlock() {
  ProcessEnvironment environment;
  // The block is a run of null-terminated strings ended by an empty one, so the loop stops at the
  // first empty string. A null block yields no entries.
  for (const char* entry = environment.get(); entry && *entry; entry += std::strlen(entry) + 1) {
    m_entries.emplace_back(entry);
  }
}

void EnvironmentBlock::Set(const std::string& name, const std::string& value) {
  std::string entry = name + "=" + value;
  for (std::string& existing : m_entries) {
    // Replaces the first entry with the same name in place, keeping its position. A name given
    // twice to SetAll ends up with the later value.
    if (SameName(NameOf(existing), name)) {
      existing = entry;
      return;
    }
  }
  m_entries.push_back(entry);
}

void EnvironmentBlock::SetAll(const EnvironmentVariables& variables) {
  for (const auto& variable : variables) Set(variable.first, variable.second);
}

char* EnvironmentBlock::Data() {
  m_block.clear();
  for (const std::string& entry : m_entries) {
    m_block.insert(m_block.end(), entry.begin(), entry.end());
    m_block.push_back('\0');
  }
  m_block.push_back('\0');
  // With no entries the block would be a single null; a second one makes it a valid empty block.
  if (m_entries.empty()) m_block.push_back('\0');
  return m_block.data();
}

}  // namespace uidriver
