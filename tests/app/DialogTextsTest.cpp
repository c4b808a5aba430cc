// The dialog's caption, button captions and status line come from the
// lang.ini beside the program, whatever the current folder; a missing text
// shows the program's English one, an empty value the empty text.
#include <gtest/gtest.h>

#include <string>

#include "harness/session/LangTexts.h"
#include "harness/session/ProgramSession.h"
#include "harness/support/TestFiles.h"
#include "text/LangKeys.h"
#include "text/LangText.h"

namespace {

using uidriver::CurrentFolder;

// The dialog's four texts from lang.ini: caption, the two buttons and the
// status line without a device.
std::string DialogTextsIni(const char* caption, const char* cancel, const char* update,
                           const char* status) {
  // Each text goes under its own section: the caption under the title section, both button
  // captions under the control section (cancel before update), and the status line under the
  // message section.
  return LangIniSection(lang::kSectionTitle, LangIniLine(lang::kWindowTitle, caption)) +
         LangIniSection(lang::kSectionControl, LangIniLine(lang::kCancelCaption, cancel) +
                                                   LangIniLine(lang::kUpdateCaption, update)) +
         LangIniSection(lang::kSectionMessage, LangIniLine(lang::kDeviceNotAttached, status));
}

// Every value differs from the built-in and decoy texts, so a passing expectation shows which file
// the text came from.
const std::string kOwnTexts =
    DialogTextsIni("Title under test", "Leave now", "Send it all", "Nothing attached here");

// Would win if the program looked in the current folder.
const std::string kDecoyTexts =
    DialogTextsIni("Decoy title", "Decoy cancel", "Decoy update", "Decoy status");

// Caption and cancel are present but empty, so the dialog must show empty text. Update and status
// sit only under the section "other", so the dialog's own sections lack them and they fall back to
// the built-in English.
const std::string kEmptyAndMissingKeys =
    LangIniSection(lang::kSectionTitle, LangIniLine(lang::kWindowTitle, "")) +
    LangIniSection(lang::kSectionControl, LangIniLine(lang::kCancelCaption, "")) +
    LangIniSection("other", LangIniLine(lang::kUpdateCaption, "Wrong section") +
                                LangIniLine(lang::kDeviceNotAttached, "Wrong section"));

// Expectations for the fallback come from the program's own table, so they follow any change to
// its English texts.
const std::string kBuiltInCaption = BuiltInLangText(lang::kSectionTitle, lang::kWindowTitle);
const std::string kBuiltInUpdate = BuiltInLangText(lang::kSectionControl, lang::kUpdateCaption);
const std::string kBuiltInCancel = BuiltInLangText(lang::kSectionControl, lang::kCancelCaption);
const std::string kBuiltInStatus = BuiltInLangText(lang::kSectionMessage, lang::kDeviceNotAttached);

// Each pointer here points into one of the std::string globals above or at a literal; nothing
// copies the text.
struct TextsCase {
  const char* name;
  const char* besideProgram;  // nullptr: no lang.ini there
  CurrentFolder current;
  const char* inCurrentFolder;  // nullptr: none
  const char* caption;
  const char* updateButton;
  const char* cancelButton;
  const char* statusLine;
};

// The c_str() calls make this array dynamically initialised, and within one file that happens in
// declaration order, so the strings above are already built. Moving the array above them would
// leave dangling or empty pointers.
const TextsCase kTextsCases[] = {
    {"OwnTexts", kOwnTexts.c_str(), CurrentFolder::kProgramFolder, nullptr, "Title under test",
     "Send it all", "Leave now", "Nothing attached here"},
    {"OwnTextsFromAnotherCurrentFolder", kOwnTexts.c_str(), CurrentFolder::kSeparateFolder,
     kDecoyTexts.c_str(), "Title under test", "Send it all", "Leave now", "Nothing attached here"},
    {"NoLangIni", nullptr, CurrentFolder::kProgramFolder, nullptr, kBuiltInCaption.c_str(),
     kBuiltInUpdate.c_str(), kBuiltInCancel.c_str(), kBuiltInStatus.c_str()},
    {"LangIniOnlyInCurrentFolder", nullptr, CurrentFolder::kSeparateFolder, kDecoyTexts.c_str(),
     kBuiltInCaption.c_str(), kBuiltInUpdate.c_str(), kBuiltInCancel.c_str(),
     kBuiltInStatus.c_str()},
    {"EmptyValuesAndMissingKeys", kEmptyAndMissingKeys.c_str(), CurrentFolder::kProgramFolder,
     nullptr, "", kBuiltInUpdate.c_str(), "", kBuiltInStatus.c_str()},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TextsCase& c, std::ostream* out) { *out << c.name; }

class DialogTexts : public ::testing::TestWithParam<TextsCase> {};

TEST_P(DialogTexts, ComeFromTheLangIniBesideTheProgram) {
  const TextsCase& c = GetParam();
  ProgramSession session(c.current);
  // A null pointer writes no file, leaving only the built-in texts.
  if (c.besideProgram) {
    ASSERT_TRUE(session.folder.WriteLangIni(c.besideProgram));
  }
  if (c.inCurrentFolder) {
    // Only cases run from a separate folder set this, so the decoy never overwrites the file
    // beside the program.
    ASSERT_TRUE(WriteText(session.folder.InCurrentFolder(kLangFileName), c.inCurrentFolder));
  }
  // With the device library present, probes show no missing-library box, and the status line shows
  // the no-device text.
  session.folder.AddDeviceLibrary();
  ASSERT_TRUE(session.Start()) << session.FailedStep();

  const uidriver::DialogWindow& dialog = session.dialog;
  // Wrapping in std::string compares contents; comparing two const char* would compare addresses.
  EXPECT_EQ(dialog.Caption(), std::string(c.caption));
  EXPECT_EQ(dialog.ControlText(IDC_UPDATE_BUTTON), std::string(c.updateButton));
  EXPECT_EQ(dialog.ControlText(IDCANCEL), std::string(c.cancelButton));
  EXPECT_EQ(dialog.ControlText(IDC_DEVICE_STATUS), std::string(c.statusLine));
}

// The case name becomes the test name, so each name must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DialogTexts, ::testing::ValuesIn(kTextsCases),
                         [](const ::testing::TestParamInfo<TextsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
