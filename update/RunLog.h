#pragma once
// A log of every update run, for support: what was asked of the device, what
// it answered, what became of each stage and what the user was told. Each
// line is appended on its own (open, write, close), so a run that ends the
// process still leaves what came before; the user's own file (/log:) stays
// open and takes each line with one write. Past kRotateBytes the file becomes
// the one old copy and a new file starts. Writing is best effort: a log that
// cannot be written changes nothing else.
#include <windows.h>

#include <string>
#include <vector>

#include <utility>
#include "base/UniqueResource.h"

class RunLog {
 public:
  // Logs to `path` (UTF-8, as every path here); an empty path logs nothing.
  explicit RunLog(std::string path) : m_path(std::move(path)) {}

  // Quelvo\update.log in the user's local application data folder, which
  // the first line written makes; empty when there is no such folder.
  static std::string DefaultPath();

  // Every line goes to `file` as well, appended (files/LogFileOpen.h opens
  // it); it is the user's file, kept open for the program's life: never
  // rotated.
  void AlsoWriteTo(UniqueHandle file) { m_also = std::move(file); }

  void RunStarted(const char* version);
  // What the release's checksum list said ("none" when there was none).
  void ChecksumsChecked(const char* words);
  // The PC's power as the run found it, and whether it went on.
  void PowerChecked(const char* words);
  // `replyMs`: from the request to the reply.
  void DeviceReplied(const unsigned char* reply, size_t size, unsigned replyMs);
  // `outcome`: the words of the stage's row of the end table.
  void StageEnded(const char* fileName, unsigned long long fileBytes, const char* outcome,
                  unsigned long long bytesSent, double seconds);
  void MessageShown(const char* text);
  // Switches of the command line that the program does not know, passed
  // over (without /auto); nothing when there are none.
  void SwitchesIgnored(const std::vector<std::string>& words);
  // The text a run's end shows on the stage line.
  void EndTextShown(const char* text);
  // A box's text written here instead of being shown: no one is there.
  void MessageNotShown(const char* text);
  // An update without a person: where its files come from, how long it waits
  // for the device, the run's time limit (0: none), and the exit code it
  // ends with.
  void UnattendedStarted(const char* folder, unsigned waitSeconds, unsigned timeoutSeconds);
  // `how`: the words of the end table's row the program ends with.
  void UnattendedEnded(const char* how, int exitCode, const char* meaning);
  // `how`: the words of the run's row of the end table.
  void RunEnded(const char* how);
  // The run's report line could not be written whole to `path`; `how`: the
  // words of the end table's row.
  void ReportNotWritten(const char* path, const char* how);
  // The starter's console sent Ctrl+C, Ctrl+Break or its close (`what`),
  // taken as a close of the dialog.
  void ConsoleBreak(const char* what);
  // Lines for the starter's console that were dropped: nobody read them.
  void ConsoleLinesDropped(unsigned count);

  const std::string& Path() const { return m_path; }

  static constexpr DWORD kRotateBytes = 1024 * 1024;
  static constexpr char kOldSuffix[] = ".old";

 private:
  void Append(const std::string& text);
  void RotateIfFull();

  std::string m_path;
  UniqueHandle m_also;
};
