// UTF-8 paths against the wide calls: conversions that fail rather than
// guess or cut, and the current folder in any script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/Utf8Path.h"
#include "harness/support/Bytes.h"
#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"

namespace {

// "日本" and "Ā": three and two bytes a character.
constexpr char kJapanese[] = "\xE6\x97\xA5\xE6\x9C\xAC";
constexpr char kMacronA[] = "\xC4\x80";

struct RoundTripCase {
  const char* name;
  const char* utf8;
  const wchar_t* wide;
};

const RoundTripCase kRoundTrips[] = {
    {"Ascii", "C:\\Updates\\firmware.qv9", L"C:\\Updates\\firmware.qv9"},
    {"Japanese", "C:\\\xE6\x97\xA5\xE6\x9C\xAC", L"C:\\\x65E5\x672C"},
    {"MacronA", "\xC4\x80pdates", L"\x0100pdates"},
    {"OutsideTheBasicPlane", "\xF0\x9F\x93\x81", L"\xD83D\xDCC1"},
};

TEST(Utf8Path, ConvertsBothWaysUnchanged) {
  for (const RoundTripCase& c : kRoundTrips) {
    std::wstring wide;
    ASSERT_TRUE(WideFromUtf8(c.utf8, wide)) << c.name;
    EXPECT_EQ(wide, std::wstring(c.wide)) << c.name;
    std::string utf8;
    ASSERT_TRUE(Utf8FromWide(wide.data(), wide.size(), utf8)) << c.name;
    EXPECT_EQ(utf8, std::string(c.utf8)) << c.name;
  }
}

TEST(Utf8Path, RefusesWhatIsNoText) {
  const char* const kNotUtf8[] = {"\x80", "a\xE6\x97", "\xC0\xAF", "\xFF"};
  for (const char* bytes : kNotUtf8) {
    std::wstring wide = L"left over";
    EXPECT_FALSE(WideFromUtf8(bytes, wide)) << bytes;
    EXPECT_TRUE(wide.empty());
    EXPECT_EQ(FileAttributesUtf8(bytes), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  }
  const wchar_t kLoneSurrogates[][2] = {{0xD800, 0}, {0xDC00, 0}};
  for (const wchar_t* wide : kLoneSurrogates) {
    std::string utf8 = "left over";
    EXPECT_FALSE(Utf8FromWide(wide, 1, utf8));
    EXPECT_TRUE(utf8.empty());
  }
}

// 86 Japanese characters are 258 bytes; 87 are 261, which are not cut to fit.
TEST(Utf8Path, FillsAFixedBufferWholeOrNotAtAll) {
  const std::wstring fits(86, L'\x65E5');
  FixedText text;
  ASSERT_TRUE(Utf8FromWide(fits, text));
  EXPECT_EQ(std::string(text).size(), 258u);
  EXPECT_FALSE(Utf8FromWide(fits + L'\x672C', text));
  EXPECT_EQ(text[0], '\0');
  EXPECT_TRUE(Utf8FromWide(std::wstring(kFixedTextSize - 1, L'a'), text));
  EXPECT_FALSE(Utf8FromWide(std::wstring(kFixedTextSize, L'a'), text));
}

class CurrentFolder : public ::testing::Test {
 protected:
  CurrentFolder() { ::GetCurrentDirectoryW(MAX_PATH, m_before); }
  ~CurrentFolder() override { ::SetCurrentDirectoryW(m_before); }

  // Makes `name` in the fresh folder and enters it; its path in UTF-8.
  std::string Enter(const std::string& name) {
    const std::string path = m_folder / name;
    std::wstring wide;
    if (!MakeFolder(path) || !WideFromUtf8(path.c_str(), wide) ||
        !::SetCurrentDirectoryW(wide.c_str())) {
      return std::string();
    }
    return path;
  }

  TempFolder m_folder;
  wchar_t m_before[MAX_PATH] = L"";
};

TEST_F(CurrentFolder, IsSpeltAsItIs) {
  for (const char* name : {kJapanese, kMacronA}) {
    const std::string path = Enter(name);
    ASSERT_FALSE(path.empty()) << name;
    FixedText folder;
    EXPECT_EQ(CurrentFolderUtf8(folder), path.size());
    EXPECT_EQ(std::string(folder), path);
    ::SetCurrentDirectoryW(m_before);
  }
}

// Too long for 260 bytes in UTF-8, though short enough for the wide calls:
// said, never cut.
TEST_F(CurrentFolder, TooLongForTheBufferIsSaidNotCut) {
  std::string name;
  for (int i = 0; i < 45; ++i) name += kJapanese;
  ASSERT_FALSE(Enter(name).empty());
  FixedText folder;
  EXPECT_GE(CurrentFolderUtf8(folder), kFixedTextSize);
  EXPECT_EQ(folder[0], '\0');
}

// Past the classic limit the calls take the long form themselves; a
// relative path is left as given.
TEST(Utf8Path, ReachesFilesPastTheClassicLimitWhole) {
  constexpr size_t kDeepPath = 300;
  const Bytes content = {1, 2, 3, 4, 5};
  TempFolder folder;
  std::vector<std::string> made;
  std::string path = folder.path();
  while (path.size() < kDeepPath) {
    path += "\\" + std::string(40, 'd');
    ASSERT_TRUE(::CreateDirectoryW(LongForm(path).c_str(), nullptr));
    made.push_back(path);
  }
  const std::string file = path + "\\firmware.qv9";
  HANDLE handle = CreateFileUtf8(file.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(
      ::WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  ::CloseHandle(handle);

  EXPECT_NE(FileAttributesUtf8(file.c_str()), INVALID_FILE_ATTRIBUTES);
  unsigned long long size = 0;
  EXPECT_TRUE(FileSizeUtf8(file.c_str(), size));
  EXPECT_EQ(size, content.size());
  std::wstring wide;
  ASSERT_TRUE(WidePathFromUtf8(file.c_str(), wide));
  EXPECT_EQ(wide, LongForm(file));
  ASSERT_TRUE(WidePathFromUtf8("updates\\firmware.qv9", wide));
  EXPECT_EQ(wide, L"updates\\firmware.qv9");

  ::DeleteFileW(LongForm(file).c_str());
  for (auto at = made.rbegin(); at != made.rend(); ++at) ::RemoveDirectoryW(LongForm(*at).c_str());
}

TEST(Utf8Path, RelativePathsAreMadeFullAgainstTheCurrentFolder) {
  char current[MAX_PATH];
  ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, current), 0u);
  std::string full;
  ASSERT_TRUE(FullPathOf("updates", full));
  EXPECT_EQ(full, std::string(current) + "\\updates");
  EXPECT_FALSE(FullPathOf("", full));
  // Past the classic limit too: the wide calls take long paths.
  const std::string longName(MAX_PATH, 'a');
  ASSERT_TRUE(FullPathOf(longName, full));
  EXPECT_EQ(full, std::string(current) + "\\" + longName);
}

}  // namespace
