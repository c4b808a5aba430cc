// The end table (update/RunEnd.h) is whole and is what the documents say:
// every exit code has its meaning and a row that ends with it, every text a
// row shows is a key with a built-in English text, and the usage, the
// command-line reference and the user's guide list exactly the table's codes
// with its meanings.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>

#include "harness/support/TestFiles.h"
#include "text/LangKeys.h"
#include "unattended/CommandLine.h"
#include "update/RunEnd.h"

namespace {

// Where the build copies the documents beside the test programs.
constexpr char kDocsFolder[] = "docs-under-test\\";

std::string Collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool HasBuiltInText(const char* key) {
  for (const lang::BuiltInText& text : lang::kBuiltInTexts) {
    if (std::string(text.section) == lang::kSectionMessage && std::string(text.key) == key) {
      return true;
    }
  }
  return false;
}

// "| 6 | the transfer failed | ... |" rows of a Markdown table whose header
// begins "| code | meaning |": code -> meaning.
std::map<int, std::string> MarkdownExitCodes(const std::string& text) {
  std::map<int, std::string> codes;
  std::istringstream lines(text);
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("| code | meaning |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.empty() || line[0] != '|') break;
    std::istringstream cells(line.substr(1));
    std::string code;
    std::string meaning;
    std::getline(cells, code, '|');
    std::getline(cells, meaning, '|');
    code = Collapsed(code);
    if (code.empty() || !std::isdigit(static_cast<unsigned char>(code[0]))) continue;
    codes[std::stoi(code)] = Collapsed(meaning);
  }
  return codes;
}

// The guide's list after the line that begins "Exit codes with /auto":
// "  6  the transfer failed: ..." with its wrapped lines joined.
std::map<int, std::string> GuideExitCodes(const std::string& text) {
  std::map<int, std::string> codes;
  const size_t start = text.find("Exit codes with /auto");
  if (start == std::string::npos) return codes;
  std::istringstream lines(text.substr(text.find('\n', start) + 1));
  std::string line;
  int current = -1;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Collapsed(line).empty()) {
      if (current >= 0) break;
      continue;
    }
    const std::string collapsed = Collapsed(line);
    size_t digits = 0;
    while (digits < collapsed.size() &&
           std::isdigit(static_cast<unsigned char>(collapsed[digits]))) {
      ++digits;
    }
    if (digits > 0 && digits < collapsed.size() && collapsed[digits] == ' ') {
      current = std::stoi(collapsed.substr(0, digits));
      codes[current] = collapsed.substr(digits + 1);
    } else if (current >= 0) {
      codes[current] += " " + collapsed;
    }
  }
  return codes;
}

void ExpectTheTablesCodes(const std::map<int, std::string>& documented, const char* where) {
  ASSERT_EQ(documented.size(), sizeof kExitCodes / sizeof kExitCodes[0]) << where;
  for (const ExitCodeRow& row : kExitCodes) {
    const auto found = documented.find(static_cast<int>(row.code));
    ASSERT_NE(found, documented.end()) << where << ": exit code " << static_cast<int>(row.code);
    // The document may say more after the meaning, never something else.
    EXPECT_EQ(found->second.rfind(row.meaning, 0), 0u)
        << where << ": exit code " << static_cast<int>(row.code) << " reads \"" << found->second
        << "\", the table says \"" << row.meaning << "\"";
  }
}

TEST(EndTable, EveryExitCodeHasItsMeaningAndARowThatEndsWithIt) {
  for (const ExitCodeRow& code : kExitCodes) {
    EXPECT_STRNE(code.meaning, "");
    bool reached = false;
    for (const EndRow& row : kEndTable) {
      reached = reached || (row.scope != EndScope::kStage && row.exitCode == code.code);
    }
    EXPECT_TRUE(reached) << "no end gives exit code " << static_cast<int>(code.code);
  }
}

TEST(EndTable, EveryRowIsLoggedAndShowsAKeyWithItsEnglishText) {
  for (const EndRow& row : kEndTable) {
    SCOPED_TRACE(row.logWords);
    EXPECT_STRNE(row.logWords, "");
    EXPECT_STRNE(ExitCodeMeaning(row.exitCode), "");
    const bool showsText = row.shown != EndShown::kNothing && row.shown != EndShown::kUsageBox;
    EXPECT_EQ(showsText, row.textKey != nullptr);
    if (row.textKey) {
      EXPECT_TRUE(HasBuiltInText(row.textKey)) << row.textKey;
    }
  }
}

TEST(EndTable, TheUsageListsEveryExitCodeWithItsMeaning) {
  const std::string usage = CommandLineUsage();
  for (const ExitCodeRow& row : kExitCodes) {
    const std::string line = std::to_string(static_cast<int>(row.code)) + "  " + row.meaning + "\n";
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
}

TEST(EndTable, TheCommandLineDocumentsListTheTablesExitCodes) {
  const std::string reference = ReadText(std::string(kDocsFolder) + "command-line.md");
  ASSERT_FALSE(reference.empty()) << "command-line.md was not copied beside the tests";
  ExpectTheTablesCodes(MarkdownExitCodes(reference), "command-line.md");
  const std::string guide = ReadText(std::string(kDocsFolder) + "UserGuide.txt");
  ASSERT_FALSE(guide.empty()) << "UserGuide.txt was not copied beside the tests";
  ExpectTheTablesCodes(GuideExitCodes(guide), "UserGuide.txt");
}

}  // namespace
