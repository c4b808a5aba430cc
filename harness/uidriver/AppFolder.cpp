/*
 * Holds a test's private copy of the program: a temp folder, an optional named subfolder for the
 * program, and an optional second temp folder used as the current folder. Files come from
 * build/bin by copying into either place. Launch bundles the program path, arguments, current
 * folder and collected environment for the process starter.
 */
#include "harness/uidriver/AppFolder.h"

#include "harness/support/TestFiles.h"

namespace uidriver {

bool BinHas(const std::string& name) { return FileExists(BinPath(name)); }

// Relies on member order: m_programParent is declared first, so its folder exists before its path
// is used here.
AppFolder::AppFolder(CurrentFolder current, const std::string& programFolderName)
    : m_programFolder(programFolderName.empty() ? m_programParent.path()
                                                : m_programParent / programFolderName),
      m_separateFolder(current == CurrentFolder::kSeparateFolder ? std::make_unique<TempFolder>()
                                                                 : nullptr) {
  // A named folder must be made before the copy; with no name the program goes straight into the
  // temp folder. Ready stays false if either step fails.
  m_ready = (programFolderName.empty() || MakeFolder(m_programFolder)) &&
            CopyInto(BinPath(kProgramName), m_programFolder, kProgramName);
}

const std::string& AppFolder::ProgramFolder() const { return m_programFolder; }

const std::string& AppFolder::CurrentFolderPath() const {
  return m_separateFolder ? m_separateFolder->path() : m_programFolder;
}

std::string AppFolder::ProgramPath() const { return InProgramFolder(kProgramName); }

std::string AppFolder::InProgramFolder(const std::string& name) const {
  return ProgramFolder() + "\\" + name;
}

std::string AppFolder::InCurrentFolder(const std::string& name) const {
  return CurrentFolderPath() + "\\" + name;
}

std::string AppFolder::PathIn(Place place, const std::string& name) const {
  return place == Place::kProgramFolder ? InProgramFolder(name) : InCurrentFolder(name);
}

// With no separate folder, kCurrentFolder and kProgramFolder land in the same folder.
bool AppFolder::AddFromBin(const std::string& name, Place place) {
  if (!BinHas(name)) return false;
  return CopyInto(BinPath(name),
                  place == Place::kProgramFolder ? ProgramFolder() : CurrentFolderPath(), name);
}

bool AppFolder::WriteLangIni(const std::string& text) {
  return WriteText(InProgramFolder(kLangFileName), text);
}

void AppFolder::SetEnvironment(const std::string& name, const std::string& value) {
  // A repeated name replaces the value in place, so each name appears once and keeps its first
  // position.
  for (auto& variable : m_environment) {
    if (variable.first == name) {
      variable.second = value;
      return;
    }
  }
  m_environment.emplace_back(name, value);
}

LaunchOptions AppFolder::Launch(const std::string& arguments) const {
  LaunchOptions options;
  options.program = ProgramPath();
  options.arguments = arguments;
  options.currentFolder = CurrentFolderPath();
  options.environment = m_environment;
  return options;
}

}  // namespace uidriver
