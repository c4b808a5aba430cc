// What a run's end leaves behind it, in process: its line in the /report
// file and its event, heard through the event sink seam (Wine stores no
// events). The run is told to the surroundings as the update run tells it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/UniqueResource.h"
#include "desktop/RunSurroundings.h"
#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"
#include "records/RunEvents.h"
#include "update/ImageBlock.h"
#include "update/RunEnd.h"
#include "update/UpdateFile.h"

namespace {

struct Event {
  WORD type;
  DWORD id;
  std::vector<std::wstring> texts;
};

class RecordingSink final : public EventSink {
 public:
  void Write(WORD type, DWORD eventId, const std::wstring* texts, WORD count) override {
    events.push_back({type, eventId, std::vector<std::wstring>(texts, texts + count)});
  }
  std::vector<Event> events;
};

constexpr char kAbcDigest[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kXyzDigest[] = "3608bca1e44ea6c4d268eb6db02260269892c0b42b86bbf1e77a6fa16c3c9282";
constexpr unsigned char kReply[10] = {'T', 'K', '2', 0, 0, 0, 0, 0, 0, 0};
constexpr unsigned char kOddReply[3] = {'T', 0x01, 'x'};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Gives the file the last write `written` back, as a rewrite that covers its
// tracks does.
bool PutBackWriteTime(const std::string& path, const FILETIME& written) {
  UniqueHandle file(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  return file && ::SetFileTime(file.get(), nullptr, nullptr, &written) != FALSE;
}

class RunEndTest : public ::testing::Test {
 protected:
  RunEndTest() : surroundings(RunLog(std::string())) { surroundings.UseEventSink(sink); }

  // One run: firmware.qv9 sent, as it is when the run starts, and
  // KALDER_IMG.qv9 skipped.
  void TellRun(RunEnd end, const unsigned char* reply, size_t replySize) {
    surroundings.SetUpdateFolder(folder.path().c_str());
    surroundings.RunStarted();
    surroundings.DeviceIdentified(reply, replySize, 0);
    const ImageTaken* sent = Take(folder / "firmware.qv9");
    surroundings.StageEnded("firmware.qv9", 3, RunEnd::kStageSent, 3, 0.25, sent);
    surroundings.StageEnded("KALDER_IMG.qv9", 0, RunEnd::kStageSkippedAbsent, 0, 0.0, nullptr);
    surroundings.RunEnded(end);
  }

  // The file's image as a stage takes it; null when it cannot be read.
  const ImageTaken* Take(const std::string& path) {
    ImageBlock image;
    DWORD size = 0;
    return ReadWholeFile(path.c_str(), image, size, taken) ? &taken : nullptr;
  }

  // Two runs' lines: the first names the hash of "abc", the second of "xyz".
  static void ExpectFirstRunAbcThenXyz(const std::string& report) {
    const std::vector<std::string> lines = Lines(ReadText(report));
    ASSERT_EQ(lines.size(), 2u);
    const std::string stage = "{\"file\":\"firmware.qv9\",\"size\":3,\"sha256\":";
    EXPECT_NE(lines[0].find(stage + "\"" + kAbcDigest + "\","), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(stage + "\"" + kXyzDigest + "\","), std::string::npos) << lines[1];
  }

  TempFolder folder;
  RecordingSink sink;
  RunSurroundings surroundings;
  ImageTaken taken;
};

TEST_F(RunEndTest, EachRunEndsAsAnEventWhoseIdIsItsExitCode) {
  const std::wstring folderWide(folder.path().begin(), folder.path().end());
  TellRun(RunEnd::kComplete, kReply, sizeof kReply);
  TellRun(RunEnd::kDeviceLost, kReply, sizeof kReply);
  TellRun(RunEnd::kNoUpdateFile, kReply, sizeof kReply);
  ASSERT_EQ(sink.events.size(), 3u);
  const struct {
    ExitCode code;
    WORD type;
  } expected[] = {{ExitCode::kAllSent, EVENTLOG_INFORMATION_TYPE},
                  {ExitCode::kDeviceLost, EVENTLOG_ERROR_TYPE},
                  {ExitCode::kNothingToSend, EVENTLOG_WARNING_TYPE}};
  for (size_t i = 0; i < sink.events.size(); ++i) {
    const Event& event = sink.events[i];
    EXPECT_EQ(event.id, static_cast<DWORD>(expected[i].code));
    EXPECT_EQ(event.type, expected[i].type);
    ASSERT_EQ(event.texts.size(), 2u);
    const std::string meaning = ExitCodeMeaning(expected[i].code);
    EXPECT_EQ(event.texts[0], std::wstring(meaning.begin(), meaning.end()));
    EXPECT_EQ(event.texts[1], folderWide);
  }
}

// The texts are the record's UTF-8 as characters, whatever the PC's code
// page: a folder of Japanese on a Western PC reaches the event whole.
TEST(RunEvent, CarriesTheOutcomeAndTheFolderAsTheirCharacters) {
  RunRecord record;
  record.end = RunEnd::kComplete;
  record.exitCode = static_cast<int>(ExitCode::kAllSent);
  // Two Japanese characters (U+66F4 U+65B0).
  record.folder = "C:\\Updates\\\xE6\x9B\xB4\xE6\x96\xB0";
  RecordingSink sink;
  WriteRunEvent(sink, record);
  ASSERT_EQ(sink.events.size(), 1u);
  ASSERT_EQ(sink.events[0].texts.size(), 2u);
  EXPECT_EQ(sink.events[0].texts[0], L"every planned update file reached the device");
  EXPECT_EQ(sink.events[0].texts[1], L"C:\\Updates\\\x66F4\x65B0");
}

TEST_F(RunEndTest, ReportAppendsOneFlushedLinePerRunAndKeepsWhatWasThere) {
  ASSERT_TRUE(WriteText(folder / "firmware.qv9", "abc"));
  const std::string report = folder / "bench report.jsonl";
  ASSERT_TRUE(WriteText(report, "{\"earlier\":true}\n"));
  ASSERT_EQ(surroundings.OpenReport(report), LogFileRefusal::kNone);

  TellRun(RunEnd::kComplete, kReply, sizeof kReply);
  // Read while the program still holds the file: each line is there at once.
  std::vector<std::string> lines = Lines(ReadText(report));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "{\"earlier\":true}");
  TellRun(RunEnd::kDeviceLost, kOddReply, sizeof kOddReply);
  lines = Lines(ReadText(report));
  ASSERT_EQ(lines.size(), 3u);

  std::string escapedFolder;
  for (char c : folder.path()) escapedFolder += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::string time =
      "\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d\"";
  const std::string stages =
      "\"stages\":\\[\\{\"file\":\"firmware.qv9\",\"size\":3,\"sha256\":\"" +
      std::string(kAbcDigest) +
      "\",\"bytes_taken\":3,\"seconds\":0.250,\"outcome\":\"sent\"\\},"
      "\\{\"file\":\"KALDER_IMG.qv9\",\"size\":0,\"sha256\":null,\"bytes_taken\":0,"
      "\"seconds\":0.000,\"outcome\":\"skipped: no such file\"\\}\\]";
  const std::string head = "\\{\"program\":\"Quelvo\",\"version\":\"[0-9.]+\",\"start\":" + time +
                           ",\"end\":" + time + ",\"folder\":\"" +
                           std::regex_replace(escapedFolder, std::regex("[.\\\\]"), "\\$&") + "\",";
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex(head +
                           "\"device_reply\":\\{\"hex\":\"544B3200000000000000\","
                           "\"text\":\"TK2\"\\}," +
                           stages + ",\"outcome\":\"" + ExitCodeMeaning(ExitCode::kAllSent) +
                           "\",\"exit_code\":0\\}")))
      << lines[1];
  // A reply with a byte that is no text is given in hex only.
  EXPECT_TRUE(std::regex_match(
      lines[2],
      std::regex(head + "\"device_reply\":\\{\"hex\":\"540178\"\\}," + stages + ",\"outcome\":\"" +
                 ExitCodeMeaning(ExitCode::kDeviceLost) + "\",\"exit_code\":7\\}")))
      << lines[2];
}

// The hash names the bytes the device got, not the file as it is at the
// run's end: a rewrite with the same size and its write time put back (as a
// stamp on FAT or a share can also hide) leaves that run's hash as it was
// taken, and the next run, which takes the file anew, names the new bytes.
TEST_F(RunEndTest, ReportHashesTheImageAsItWasTakenNotTheFileAtTheEnd) {
  const std::string firmware = folder / "firmware.qv9";
  const std::string report = folder / "report.jsonl";
  ASSERT_TRUE(WriteText(firmware, "abc"));
  ASSERT_EQ(surroundings.OpenReport(report), LogFileRefusal::kNone);
  surroundings.SetUpdateFolder(folder.path().c_str());
  surroundings.RunStarted();
  const ImageTaken* sent = Take(firmware);
  ASSERT_NE(sent, nullptr);
  ASSERT_TRUE(WriteText(firmware, "xyz"));
  ASSERT_TRUE(PutBackWriteTime(firmware, sent->stamp.written));
  surroundings.StageEnded("firmware.qv9", 3, RunEnd::kStageSent, 3, 0.25, sent);
  surroundings.RunEnded(RunEnd::kComplete);
  TellRun(RunEnd::kComplete, kReply, sizeof kReply);

  ExpectFirstRunAbcThenXyz(report);
}

// A bench sends file A to one device; A is then replaced by B, of the same
// size and written later, and B goes to the next device: the next line names
// B's hash, not the one kept from A.
TEST_F(RunEndTest, ReportNamesTheHashOfAFileReplacedBetweenTwoRuns) {
  const std::string firmware = folder / "firmware.qv9";
  const std::string report = folder / "report.jsonl";
  ASSERT_TRUE(WriteText(firmware, "abc"));
  ASSERT_EQ(surroundings.OpenReport(report), LogFileRefusal::kNone);
  TellRun(RunEnd::kComplete, kReply, sizeof kReply);
  ASSERT_TRUE(WriteText(firmware, "xyz"));
  ASSERT_TRUE(MoveWriteTime(firmware, 3600));
  TellRun(RunEnd::kComplete, kReply, sizeof kReply);

  ExpectFirstRunAbcThenXyz(report);
}

// The gates before the first byte: the line says the power and what the
// checksum list said, and leaves both out for a run that never reached them.
TEST_F(RunEndTest, ReportSaysThePowerAndWhatTheChecksumListSaid) {
  ASSERT_TRUE(WriteText(folder / "firmware.qv9", "abc"));
  const std::string report = folder / "gates.jsonl";
  ASSERT_EQ(surroundings.OpenReport(report), LogFileRefusal::kNone);
  surroundings.SetUpdateFolder(folder.path().c_str());
  surroundings.RunStarted();
  surroundings.PowerChecked("battery 15 %; the user went on");
  surroundings.ChecksumsChecked(true, "C:\\r\\SHA256SUMS: fdata.qvx differs");
  surroundings.RunEnded(RunEnd::kChecksumDiffers);
  surroundings.RunStarted();
  surroundings.PowerChecked("mains");
  surroundings.ChecksumsChecked(false, "none");
  surroundings.RunEnded(RunEnd::kNotIdentified);
  TellRun(RunEnd::kComplete, kReply, sizeof kReply);

  const std::vector<std::string> lines = Lines(ReadText(report));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"power\":\"battery 15 %; the user went on\",\"checksums\":{"
                          "\"list_used\":true,\"said\":\"C:\\\\r\\\\SHA256SUMS: fdata.qvx "
                          "differs\"},\"stages\":[]"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("\"exit_code\":12}"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"power\":\"mains\",\"checksums\":{\"list_used\":false,\"said\":"
                          "\"none\"}"),
            std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[2].find("\"power\""), std::string::npos) << lines[2];
  EXPECT_EQ(lines[2].find("\"checksums\""), std::string::npos) << lines[2];
}

TEST_F(RunEndTest, AReportInAFolderThatIsNotThereCannotBeOpened) {
  EXPECT_EQ(surroundings.OpenReport(folder / "no such folder\\report.jsonl"),
            LogFileRefusal::kCannotOpen);
}

}  // namespace

namespace {

// The event viewer's view of an event: the program's message table with the
// event's texts put in.
TEST(RunEventTexts, TheProgramsMessageTableHasATextForEveryExitCode) {
  const std::string program = BinPath("Quelvo.exe");
  const std::wstring wide(program.begin(), program.end());
  HMODULE module = ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << program;
  const std::string list = ExitCodeList();
  int codes = 0;
  for (size_t line = 0; line < list.size(); line = list.find('\n', line) + 1) {
    const DWORD code = static_cast<DWORD>(std::stoul(list.substr(line)));
    ++codes;
    const wchar_t* inserts[] = {L"the outcome", L"C:\\Bench"};
    wchar_t text[512] = {};
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module, code,
                         MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, 512,
                         reinterpret_cast<va_list*>(const_cast<wchar_t**>(inserts)));
    ASSERT_NE(length, 0u) << "no message for exit code " << code;
    const std::wstring message(text, length);
    EXPECT_NE(message.find(L"exit code " + std::to_wstring(code) + L": the outcome."),
              std::wstring::npos);
    EXPECT_NE(message.find(L"C:\\Bench"), std::wstring::npos);
  }
  EXPECT_GE(codes, 10);
  ::FreeLibrary(module);
}

}  // namespace
