/*
 * Reads texts through the program's own lang.ini lookup and builds pieces of a test's own
 * lang.ini.
 */
#include "harness/session/LangTexts.h"

#include "harness/support/TestFiles.h"
#include "text/LangKeys.h"
#include "text/LangText.h"

std::string LangIniText(const std::string& iniPath, const char* section, const char* key) {
  LangTextBuffer text = "";
  return LookUpLangTextIn(iniPath.c_str(), section, key, text);
}

std::string SampleText(const char* key) {
  return LangIniText(BinPath(kLangFileName), lang::kSectionMessage, key);
}

std::string LangIniSection(const char* section, const std::string& lines) {
  // Lines end in CRLF. For example, LangIniSection("message", LangIniLine("a", "b")) gives
  // "[message]\r\na=b\r\n".
  return std::string("[") + section + "]\r\n" + lines;
}

std::string LangIniLine(const char* key, const std::string& value) {
  return std::string(key) + "=" + value + "\r\n";
}
