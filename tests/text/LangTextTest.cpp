// The lookup reads the lang.ini beside the program, so these tests copy the
// LangProbe program with a lang.ini of their own into folders of their own
// and run it there.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/FixedText.h"
#include "base/UniqueResource.h"
#include "harness/session/LangTexts.h"
#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"
#include "text/IniTable.h"
#include "text/LangKeys.h"
#include "text/LangText.h"
#include "text/TextEncoding.h"

namespace {
constexpr char kProbeName[] = "LangProbe.exe";
constexpr DWORD kProbeTimeoutMs = 30000;
constexpr size_t kLongestText = kFixedTextSize - 1;

using Lookups = std::vector<std::pair<std::string, std::string>>;

struct ProbeResult {
  bool ran = false;
  DWORD exitCode = 0;
  std::vector<std::string> texts;  // one per lookup
  std::string kept;                // what the first lookup's pointer shows at the end
};

class LangTextTest : public ::testing::Test {
 protected:
  // Copies the probe under `name` into `folder`, with `ini` beside it as lang.ini.
  static std::string PlaceProbe(const std::string& folder, const char* ini,
                                const std::string& name = kProbeName) {
    if (!CopyInto(BinPath(kProbeName), folder, name)) return "";
    if (ini && !WriteText(folder + "\\" + kLangFileName, ini)) return "";
    return folder + "\\" + name;
  }

  ProbeResult Run(const std::string& program, const Lookups& lookups,
                  const std::string& currentFolder = "") {
    const std::string output = m_temp / "texts.txt";
    std::string commandLine = "\"" + program + "\" \"" + output + "\"";
    for (const auto& [section, key] : lookups) commandLine += " " + section + " " + key;

    ProbeResult result;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup,
                          &info)) {
      return result;
    }
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    if (::WaitForSingleObject(process.get(), kProbeTimeoutMs) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.get(), 1);
      return result;
    }
    result.ran = true;
    ::GetExitCodeProcess(process.get(), &result.exitCode);

    const std::vector<unsigned char> bytes = ReadBytes(output);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);) result.texts.push_back(line);
    if (!result.texts.empty()) {
      result.kept = result.texts.back();
      result.texts.pop_back();
    }
    return result;
  }

  TempFolder m_temp;
};

struct LookupCase {
  const char* name;
  bool hasIni;
  std::string ini;
  const char* section;
  const char* key;
  std::string expected;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class LangLookupTest : public LangTextTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LangLookupTest, ReadsTheTextBesideTheProgram) {
  const LookupCase& c = GetParam();
  TempFolder programFolder;
  const std::string probe = PlaceProbe(programFolder.path(), c.hasIni ? c.ini.c_str() : nullptr);
  ASSERT_FALSE(probe.empty());

  const ProbeResult result = Run(probe, {{c.section, c.key}});
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.texts, std::vector<std::string>{c.expected});
}

// A lang.ini whose one section holds one text.
std::string LangIni(const char* section, const char* key, const std::string& value) {
  return LangIniSection(section, LangIniLine(key, value));
}

using lang::kImageSent;
using lang::kSectionControl;
using lang::kSectionMessage;
using lang::kSectionTitle;
using lang::kWindowTitle;
constexpr char kNoSuchKey[] = "101";

const std::string k300(300, 'v');
INSTANTIATE_TEST_SUITE_P(
    Cases, LangLookupTest,
    ::testing::Values(
        LookupCase{"Found", true, LangIni(kSectionTitle, kWindowTitle, "Quelvo Updater"),
                   kSectionTitle, kWindowTitle, "Quelvo Updater"},
        LookupCase{"NoLangIniGivesTheBuiltInEnglish", false, "", kSectionTitle, kWindowTitle,
                   BuiltInLangText(kSectionTitle, kWindowTitle)},
        LookupCase{"NoSuchKeyGivesTheBuiltInEnglish", true,
                   LangIni(kSectionTitle, kWindowTitle, "Quelvo"), kSectionMessage, kImageSent,
                   BuiltInLangText(kSectionMessage, kImageSent)},
        LookupCase{"UnknownKey", true, LangIni(kSectionTitle, kWindowTitle, "Quelvo"),
                   kSectionTitle, kNoSuchKey, ""},
        LookupCase{"NoSuchSection", true, LangIni(kSectionTitle, kWindowTitle, "Quelvo"),
                   kSectionControl, kWindowTitle, ""},
        LookupCase{"EmptyValue", true, LangIni(kSectionMessage, lang::kDeviceNotAttached, ""),
                   kSectionMessage, lang::kDeviceNotAttached, ""},
        LookupCase{"ValueOf259", true, LangIni(kSectionMessage, kImageSent, k300.substr(0, 259)),
                   kSectionMessage, kImageSent, k300.substr(0, 259)},
        LookupCase{"ValueOf300CutTo259", true, LangIni(kSectionMessage, kImageSent, k300),
                   kSectionMessage, kImageSent, k300.substr(0, kLongestText)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LangTextTest, TakesTheTextsBesideTheProgramNotFromTheCurrentFolder) {
  TempFolder programFolder;
  TempFolder currentFolder;
  const std::string probe = PlaceProbe(
      programFolder.path(), LangIni(kSectionTitle, kWindowTitle, "beside the program").c_str());
  ASSERT_FALSE(probe.empty());
  ASSERT_TRUE(WriteText(currentFolder / kLangFileName,
                        LangIni(kSectionTitle, kWindowTitle, "current folder")));

  const ProbeResult result = Run(probe, {{kSectionTitle, kWindowTitle}}, currentFolder.path());
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(result.texts, std::vector<std::string>{"beside the program"});
}

TEST_F(LangTextTest, EachLookupReplacesTheWholeBuffer) {
  TempFolder programFolder;
  const std::string probe = PlaceProbe(
      programFolder.path(),
      LangIniSection(kSectionMessage, LangIniLine(lang::kDeviceAttached, "a long first text") +
                                          LangIniLine(lang::kDeviceNotAttached, "short"))
          .c_str());
  ASSERT_FALSE(probe.empty());

  const ProbeResult result = Run(probe, {{kSectionMessage, lang::kDeviceAttached},
                                         {kSectionMessage, lang::kDeviceNotAttached},
                                         {kSectionMessage, kNoSuchKey}});
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(result.texts, (std::vector<std::string>{"a long first text", "short", ""}));
  // The first lookup's pointer is the one buffer: it shows the last text.
  EXPECT_EQ(result.kept, "");
}

std::string LookUpIn(const std::string& path, const char* key) {
  LangTextBuffer text;
  return LookUpLangTextIn(path.c_str(), kSectionMessage, key, text);
}

// The table is read once and kept: a lookup reads nothing while the file is
// unchanged (here it could not: another program holds it without sharing),
// and reads it again once its size or its write time has changed.
TEST(LangTableCache, KeepsTheTableUntilItsFileChanges) {
  TempFolder folder;
  const std::string path = folder / kLangFileName;
  ASSERT_TRUE(WriteText(path, LangIni(kSectionMessage, kImageSent, "first")));
  EXPECT_EQ(LookUpIn(path, kImageSent), "first");
  {
    UniqueHandle held(
        ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(LookUpIn(path, kImageSent), "first");
  }
  ASSERT_TRUE(WriteText(path, LangIni(kSectionMessage, kImageSent, "second, longer")));
  EXPECT_EQ(LookUpIn(path, kImageSent), "second, longer");
  // The same size: only the write time tells.
  ASSERT_TRUE(WriteText(path, LangIni(kSectionMessage, kImageSent, "third, longer!")));
  ASSERT_TRUE(MoveWriteTime(path, 2));
  EXPECT_EQ(LookUpIn(path, kImageSent), "third, longer!");
  // Gone: the built-in English.
  ASSERT_TRUE(::DeleteFileA(path.c_str()));
  EXPECT_EQ(LookUpIn(path, kImageSent), BuiltInLangText(kSectionMessage, kImageSent));
}

// A line of the table is read on its own: lines without "=" and headers
// without "]" around a key do not change what it reads.
TEST(LangTableCache, ReadsEachLineOnItsOwn) {
  TempFolder folder;
  const std::string path = folder / kLangFileName;
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "; a comment without an equals sign\r\n";
  ASSERT_TRUE(WriteText(path, LangIniSection(kSectionMessage, lines + "[no close\r\n" +
                                                                  LangIniLine(kImageSent, "sent") +
                                                                  lines + "x ] y\r\n")));
  EXPECT_EQ(LookUpIn(path, kImageSent), "sent");
}

// A table in the PC's code page is cut at 259 bytes of that code page, as
// the platform's narrow reader cuts it, whatever its UTF-8 form takes.
TEST(LangCodePageTable, CutsAValueAt259BytesOfTheCodePage) {
  CPINFO info;
  ASSERT_TRUE(::GetCPInfo(CP_ACP, &info));
  if (info.MaxCharSize != 1) GTEST_SKIP() << "the PC's code page is not single-byte";
  // A letter beyond ASCII in every single-byte code page.
  const std::string letters(300, '\xE9');
  wchar_t wide[kLongestLangValue];
  ASSERT_EQ(::MultiByteToWideChar(CP_ACP, 0, letters.data(), static_cast<int>(kLongestLangValue),
                                  wide, static_cast<int>(kLongestLangValue)),
            static_cast<int>(kLongestLangValue));
  ASSERT_GT(::WideCharToMultiByte(CP_UTF8, 0, wide, 1, nullptr, 0, nullptr, nullptr), 1);
  LangTextBuffer expected;
  FitUtf8(wide, kLongestLangValue, expected, kLangTextSize);

  TempFolder folder;
  const std::string path = folder / kLangFileName;
  ASSERT_TRUE(WriteText(path, LangIni(kSectionMessage, kImageSent, letters)));
  EXPECT_EQ(LookUpIn(path, kImageSent), std::string(expected));
  EXPECT_GT(std::string(expected).size(), kLongestLangValue);
}

// The sample's English is the built-in English, and every translation holds
// every key, so that none falls back to English unseen.
TEST(LangSampleTables, HoldEveryKey) {
  constexpr const char* kTranslations[] = {"en", "de", "ja", "ko"};
  for (const lang::BuiltInText& entry : lang::kBuiltInTexts) {
    LangTextBuffer text;
    EXPECT_STREQ(LookUpLangTextIn(BinPath(kLangFileName).c_str(), entry.section, entry.key, text),
                 entry.english)
        << entry.key;
  }
  for (const char* code : kTranslations) {
    const std::vector<unsigned char> bytes =
        ReadBytes(BinPath(std::string("lang\\") + code + "\\" + kLangFileName));
    ASSERT_FALSE(bytes.empty()) << code;
    const std::wstring table =
        DecodeText(bytes.data(), bytes.size(), DetectEncoding(bytes.data(), bytes.size()));
    for (const lang::BuiltInText& entry : lang::kBuiltInTexts) {
      std::wstring value;
      EXPECT_TRUE(FindIniValue(table, entry.section, entry.key, value) && !value.empty())
          << code << ": [" << entry.section << "] " << entry.key;
    }
  }
}

// Creates folders below `base`, one at a time, until the path is `length`
// characters long; empty when a folder cannot be made.
std::string MakeDeepFolder(const std::string& base, size_t length) {
  constexpr size_t kLongestName = 100;
  std::string path = base;
  while (path.size() < length) {
    size_t nameLength = std::min(length - path.size() - 1, kLongestName);
    // Never leave room for a separator alone.
    if (length - path.size() - 1 - nameLength == 1) --nameLength;
    path += "\\" + std::string(nameLength, 'd');
    if (!::CreateDirectoryA(path.c_str(), nullptr)) return "";
  }
  return path;
}

// Deletes the lang.ini of a deep folder through the folder's short form: past
// 259 characters its own path is beyond TempFolder's reach.
struct DeepLangIniRemover {
  std::string folder;
  ~DeepLangIniRemover() {
    char shortFolder[MAX_PATH];
    DWORD length = ::GetShortPathNameA(folder.c_str(), shortFolder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
      ::DeleteFileA((std::string(shortFolder) + "\\" + kLangFileName).c_str());
  }
};

struct DeepCase {
  const char* name;
  size_t folderLength;  // without the trailing separator
  const char* program;
};

void PrintTo(const DeepCase& c, std::ostream* out) { *out << c.name; }

class LangDeepFolderTest : public LangTextTest, public ::testing::WithParamInterface<DeepCase> {};

TEST_P(LangDeepFolderTest, FindsTheTextsNearAndOverTheLengthLimit) {
  const DeepCase& c = GetParam();
  const std::string folder = MakeDeepFolder(m_temp.path(), c.folderLength);
  ASSERT_FALSE(folder.empty());
  const DeepLangIniRemover remover{folder};
  const std::string probe =
      PlaceProbe(folder, LangIni(kSectionTitle, kWindowTitle, "deep").c_str(), c.program);
  ASSERT_FALSE(probe.empty());

  const ProbeResult result = Run(probe, {{kSectionTitle, kWindowTitle}});
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.texts, std::vector<std::string>{"deep"});
}

// The lang.ini path is the folder, a separator and its 8 characters; past 259
// the lookup goes through the folder's short form. The program's own path
// (folder, separator, name) stays within 259, or it would not start at all.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, LangDeepFolderTest, ::testing::Values(
    //       name                      folder  program: lang.ini path, program path
    DeepCase{"LangPathOf254",           245, kProbeName},  // 254, 259
    DeepCase{"LangPathOf259",           250, "p.exe"},     // 259, 256
    DeepCase{"LangPathOf260",           251, "p.exe"},     // 260, 257
    DeepCase{"LangPathOf262",           253, "p.exe"}),    // 262, 259
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on
}  // namespace
