// A copy with no lang.ini beside it speaks the user's display language
// from lang\<language>\lang.ini; a lang.ini beside the program still wins,
// and a language without a table gets the built-in English.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "harness/session/LangTexts.h"
#include "harness/session/ProgramSession.h"
#include "harness/support/TestFiles.h"
#include "text/DisplayLanguage.h"
#include "text/LangKeys.h"
#include "text/LangText.h"

namespace {

// Holds only the window-title line, so the dialog's caption shows which lang.ini the program read.
std::string TitleTable(const char* title) {
  return LangIniSection(lang::kSectionTitle, LangIniLine(lang::kWindowTitle, title));
}

// Which tables a case writes (beside the program, in lang\<display language>, in lang\<other
// language>) and the caption it then expects.
struct TableCase {
  const char* name;
  bool besideProgram;
  bool inDisplayLanguage;
  bool inOtherLanguage;
  const char* caption;  // nullptr: the built-in English
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

// The first case writes both language tables and none beside, so it expects "display language".
// The second writes one beside and one in the display language, so "beside" wins. The third writes
// only the other language's table, which gives the built-in English.
const TableCase kTableCases[] = {
    {"DisplayLanguageWhenNoneBeside", false, true, true, "display language"},
    {"BesideWins", true, true, false, "beside"},
    {"OnlyAnotherLanguage", false, false, true, nullptr},
};

class TextTableLanguage : public ::testing::TestWithParam<TableCase> {};

TEST_P(TextTableLanguage, IsChosenBesideThenDisplayLanguageThenBuiltIn) {
  const TableCase& c = GetParam();
  std::string language;
  // The folder name of this user's display language; the case fails if that language has none.
  ASSERT_TRUE(LanguageFolderName(::GetUserDefaultUILanguage(), language));
  // A language this machine does not display in.
  const std::string other = language == "sw" ? "zu" : "sw";
  ProgramSession program;
  if (!ProgramSession::HasDeviceLibrary()) GTEST_SKIP() << kNoDeviceLibrary;
  program.folder.AddDeviceLibrary();
  const std::string languages = program.folder.InProgramFolder("lang");
  ASSERT_TRUE(MakeFolder(languages));
  if (c.besideProgram) {
    ASSERT_TRUE(program.folder.WriteLangIni(TitleTable("beside")));
  }
  // Each table's title names where it lies, so the caption tells which one won.
  for (const auto& [wanted, name, title] :
       {std::make_tuple(c.inDisplayLanguage, language, "display language"),
        std::make_tuple(c.inOtherLanguage, other, "other language")}) {
    if (!wanted) continue;
    ASSERT_TRUE(MakeFolder(languages + "\\" + name));
    ASSERT_TRUE(WriteText(languages + "\\" + name + "\\" + kLangFileName, TitleTable(title)));
  }
  ASSERT_TRUE(program.Start()) << program.FailedStep();
  // A null caption means the built-in English title from the program's own text table.
  EXPECT_EQ(program.dialog.Caption(),
            std::string(c.caption ? c.caption
                                  : BuiltInLangText(lang::kSectionTitle, lang::kWindowTitle)));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextTableLanguage, ::testing::ValuesIn(kTableCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LanguageFolderName, IsTheIsoNameOfTheLanguage) {
  std::string name;
  // A regional sublanguage maps to the bare language name: British English gives "en".
  for (const auto& [language, expected] :
       {std::make_pair(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), "de"),
        std::make_pair(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), "ja"),
        std::make_pair(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), "ko"),
        std::make_pair(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), "en")}) {
    ASSERT_TRUE(LanguageFolderName(language, name));
    EXPECT_EQ(name, expected);
  }
}

}  // namespace
