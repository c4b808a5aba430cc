// A service bench end to end: /auto /repeat with the real program and its
// emulated device detached and attached between devices. Each device must
// get every file byte-exact without a click; a device that fails does not
// end the loop; the /report file has one line per device naming each file's
// SHA-256 (computed here through another of the system's hash interfaces);
// the short soak keeps the program's holdings flat over many devices. The
// console lines a script reads are checked through a redirected output.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h must come first.
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/UniqueResource.h"
#include "harness/session/ProcessGauge.h"
#include "harness/session/UpdateImages.h"
#include "harness/session/UpdateSession.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"
#include "text/LangKeys.h"
#include "update/UpdateStages.h"

namespace {

constexpr char kFilesFolder[] = "update files";
constexpr char kReportName[] = "bench report.jsonl";
constexpr DWORD kDeviceBoundMs = 30000;
constexpr DWORD kExitBoundMs = 30000;
// Into the first image of a device: unplugged mid-image.
constexpr unsigned long long kUnplugAfterBytes = 1 + wire::kStartCommandBytes + 5000;
constexpr DWORD kDeviceLostCode = 7;

constexpr size_t kFirstPayloadBytes = 8 * wire::kChunkBytes;

std::vector<Bytes> BenchImages() {
  return {MakeImage(kFirstPayloadBytes, 1), MakeImage(wire::kChunkBytes + 1, 2), MakeImage(4, 3),
          MakeImage(3000, 4)};
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The digest through the older CryptoAPI, not the program's CNG calls.
std::string Sha256Hex(const Bytes& bytes) {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  std::string hex;
  if (::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
    if (::CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
      BYTE digest[32];
      DWORD size = sizeof digest;
      if (::CryptHashData(hash, bytes.data(), static_cast<DWORD>(bytes.size()), 0) &&
          ::CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
        for (DWORD i = 0; i < size; ++i) {
          static const char kDigits[] = "0123456789abcdef";
          hex += kDigits[digest[i] >> 4];
          hex += kDigits[digest[i] & 0x0F];
        }
      }
      ::CryptDestroyHash(hash);
    }
    ::CryptReleaseContext(provider, 0);
  }
  return hex;
}

class BenchLoop : public ::testing::Test {
 protected:
  BenchLoop() : images(BenchImages()) {
    expected = wire::Request();
    for (const Bytes& image : images) expected = Concat({expected, wire::OnTheWire(image)});
  }

  // The update files, the device, and the program started as a bench.
  void StartBench(const std::string& moreArguments) {
    ASSERT_TRUE(MakeFolder(session.folder.InCurrentFolder(kFilesFolder)));
    for (int stage = kFirstStage; stage <= kLastStage; ++stage) {
      ASSERT_TRUE(WriteBytes(
          session.folder.InCurrentFolder(kFilesFolder) + "\\" + kUpdateStages[stage].fileName,
          images[stage]));
    }
    ASSERT_TRUE(session.device.Start());
    ASSERT_TRUE(session.app.Start(
        session.folder.Launch(std::string("/auto /repeat /folder:\"") + kFilesFolder +
                              "\" \"/report:" + kReportName + "\" " + moreArguments)));
    session.dialog = session.app.WaitForMainDialog();
    ASSERT_TRUE(session.dialog);
  }

  std::string Tally(unsigned updated, unsigned failed) const {
    return session.LangText(lang::kTallyUpdated) + ": " + std::to_string(updated) + "\n" +
           session.LangText(lang::kTallyFailed) + ": " + std::to_string(failed);
  }

  // Waits until the bench's run of the attached device has ended, counted in
  // the tally; after the last device the program ends instead.
  ::testing::AssertionResult AwaitTally(unsigned updated, unsigned failed,
                                        bool last = false) const {
    if (last) {
      if (session.app.WaitForExit(kExitBoundMs)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "the program did not end after its last device";
    }
    if (session.WaitForText(IDC_SPARE_TEXT, Tally(updated, failed), kDeviceBoundMs)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "tally " << session.Text(IDC_SPARE_TEXT).value_or("(none)") << ", expected "
           << Tally(updated, failed);
  }

  // The device goes; once the program has seen it gone, the next comes.
  ::testing::AssertionResult NextDevice(unsigned long long unplugAfterBytes = 0) {
    session.device.Unplug();
    if (!session.WaitForText(IDC_DEVICE_STATUS, session.LangText(lang::kDeviceNotAttached),
                             kDeviceBoundMs)) {
      return ::testing::AssertionFailure() << "the device was never seen gone";
    }
    session.device.ClearCapture();
    if (unplugAfterBytes) session.device.UnplugAfterBytes(unplugAfterBytes);
    session.device.Attach();
    return ::testing::AssertionSuccess();
  }

  // The report's line of one device names each file with its SHA-256.
  void ExpectReportLine(const std::string& line, int exitCode) const {
    for (int stage = kFirstStage; stage <= kLastStage; ++stage) {
      const std::string entry = std::string("{\"file\":\"") + kUpdateStages[stage].fileName +
                                "\",\"size\":" + std::to_string(images[stage].size()) +
                                ",\"sha256\":\"" + Sha256Hex(images[stage]) + "\"";
      if (exitCode == 0) {
        EXPECT_NE(line.find(entry), std::string::npos) << entry << "\n" << line;
      }
    }
    EXPECT_NE(line.find("\"exit_code\":" + std::to_string(exitCode) + "}"), std::string::npos)
        << line;
  }

  UpdateSession session;
  std::vector<Bytes> images;
  Bytes expected;
};

TEST_F(BenchLoop, ThreeDevicesEachGetEveryFileAndTheReportHasALineEach) {
  StartBench("/count:3");
  for (unsigned device = 1; device <= 3; ++device) {
    ASSERT_TRUE(session.device.WaitForTotalBytes(expected.size(), kDeviceBoundMs)) << device;
    ASSERT_TRUE(AwaitTally(device, 0, device == 3));
    EXPECT_EQ(session.device.Bytes(), expected) << "device " << device;
    if (device < 3) {
      ASSERT_TRUE(NextDevice());
    }
  }
  EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), 0u);
  EXPECT_FALSE(session.app.FindMessageBox());
  const std::vector<std::string> lines =
      Lines(ReadText(session.folder.InCurrentFolder(kReportName)));
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) ExpectReportLine(line, 0);
}

TEST_F(BenchLoop, ADeviceLostMidImageDoesNotEndTheLoopAndItsCodeIsTheExitCode) {
  StartBench("/count:3");
  ASSERT_TRUE(session.device.WaitForTotalBytes(expected.size(), kDeviceBoundMs));
  ASSERT_TRUE(AwaitTally(1, 0));
  ASSERT_TRUE(NextDevice(kUnplugAfterBytes));
  ASSERT_TRUE(AwaitTally(1, 1));
  EXPECT_FALSE(session.app.FindMessageBox());
  // Already gone: attached anew, it is the third device.
  session.device.ClearCapture();
  session.device.Attach();
  ASSERT_TRUE(session.device.WaitForTotalBytes(expected.size(), kDeviceBoundMs));
  ASSERT_TRUE(AwaitTally(2, 1, true));
  EXPECT_EQ(session.device.Bytes(), expected);
  EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), kDeviceLostCode);
  const std::vector<std::string> lines =
      Lines(ReadText(session.folder.InCurrentFolder(kReportName)));
  ASSERT_EQ(lines.size(), 3u);
  ExpectReportLine(lines[0], 0);
  ExpectReportLine(lines[1], static_cast<int>(kDeviceLostCode));
  ExpectReportLine(lines[2], 0);
}

TEST_F(BenchLoop, ClosingBetweenDevicesEndsAtOnceWithTheTallysCode) {
  StartBench("");
  ASSERT_TRUE(session.device.WaitForTotalBytes(expected.size(), kDeviceBoundMs));
  ASSERT_TRUE(AwaitTally(1, 0));
  session.device.Unplug();
  ASSERT_TRUE(session.dialog.Click(IDCANCEL));
  EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), 0u);
  EXPECT_EQ(Lines(ReadText(session.folder.InCurrentFolder(kReportName))).size(), 1u);
}

// The report names the bytes the device received. The first file is
// rewritten while its image is on the way (the device pauses in it): same
// size, other payload, its write time put back, so that nothing the file
// system tells of it has changed.
TEST_F(BenchLoop, ReportNamesTheHashOfWhatWasSentWhenTheFileChangesDuringItsSend) {
  constexpr unsigned long long kPauseAfterBytes =
      1 + wire::kStartCommandBytes + 3 * wire::kChunkBytes;
  session.device.StallAfterBytes(kPauseAfterBytes);
  StartBench("/count:1");
  ASSERT_TRUE(session.device.WaitForTotalBytes(kPauseAfterBytes, kDeviceBoundMs));
  const std::string firmware =
      session.folder.InCurrentFolder(kFilesFolder) + "\\" + kUpdateStages[kFirstStage].fileName;
  FILETIME written;
  {
    UniqueHandle file(::CreateFileA(firmware.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file && ::GetFileTime(file.get(), nullptr, nullptr, &written));
  }
  const Bytes rewritten = MakeImage(kFirstPayloadBytes, 9);
  ASSERT_EQ(rewritten.size(), images[kFirstStage].size());
  ASSERT_TRUE(WriteBytes(firmware, rewritten));
  {
    UniqueHandle file(::CreateFileA(firmware.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file && ::SetFileTime(file.get(), nullptr, nullptr, &written));
  }
  session.device.Resume();

  ASSERT_TRUE(AwaitTally(1, 0, true));
  EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), 0u);
  EXPECT_EQ(session.device.Bytes(), expected);
  const std::vector<std::string> lines =
      Lines(ReadText(session.folder.InCurrentFolder(kReportName)));
  ASSERT_EQ(lines.size(), 1u);
  ExpectReportLine(lines[0], 0);
  EXPECT_EQ(lines[0].find(Sha256Hex(rewritten)), std::string::npos) << lines[0];
}

// The short soak: many devices in one process, each byte-exact, and the
// program's holdings flat. A leak of one handle, GDI or USER object per
// device, or of an image per device, fails it.
TEST_F(BenchLoop, ShortSoakKeepsHoldingsFlat) {
  constexpr unsigned kDevices = 30;
  constexpr unsigned kFirstGauged = 5;
  constexpr long kHandleSlack = 10;
  constexpr long kGuiObjectSlack = 5;
  constexpr long long kPrivateSlackBytes = 4LL * 1024 * 1024;
  // No count: the holdings are read at the last device, before the close.
  StartBench("");
  ProcessGauge gauge(session.app.Handle());
  ProcessHoldings first;
  DWORD firstGdi = 0;
  DWORD firstUser = 0;
  for (unsigned device = 1; device <= kDevices; ++device) {
    ASSERT_TRUE(session.device.WaitForTotalBytes(expected.size(), kDeviceBoundMs)) << device;
    ASSERT_TRUE(AwaitTally(device, 0)) << device;
    ASSERT_EQ(session.device.Bytes(), expected) << "device " << device;
    if (device == kFirstGauged) {
      first = gauge.Holdings();
      firstGdi = ::GetGuiResources(session.app.Handle(), GR_GDIOBJECTS);
      firstUser = ::GetGuiResources(session.app.Handle(), GR_USEROBJECTS);
    }
    if (device == kDevices) {
      const ProcessHoldings last = gauge.Holdings();
      const long handleGrowth = static_cast<long>(last.handles) - static_cast<long>(first.handles);
      const long gdiGrowth =
          static_cast<long>(::GetGuiResources(session.app.Handle(), GR_GDIOBJECTS)) -
          static_cast<long>(firstGdi);
      const long userGrowth =
          static_cast<long>(::GetGuiResources(session.app.Handle(), GR_USEROBJECTS)) -
          static_cast<long>(firstUser);
      const long long privateGrowth =
          static_cast<long long>(last.privateBytes) - static_cast<long long>(first.privateBytes);
      EXPECT_LT(handleGrowth, kHandleSlack) << first.handles << " -> " << last.handles;
      EXPECT_LT(gdiGrowth, kGuiObjectSlack);
      EXPECT_LT(userGrowth, kGuiObjectSlack);
      EXPECT_LT(privateGrowth, kPrivateSlackBytes);
      std::printf(
          "soak: devices %u to %u: handles %+ld, GDI %+ld, USER %+ld, private %+lld bytes\n",
          kFirstGauged, kDevices, handleGrowth, gdiGrowth, userGrowth, privateGrowth);
    } else {
      ASSERT_TRUE(NextDevice());
    }
  }
  session.device.Unplug();
  ASSERT_TRUE(session.dialog.Click(IDCANCEL));
  EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), 0u);
}

// What a bench script that started the program reads on its own output.
struct ConsoleCase {
  const char* name;
  const char* arguments;
  DWORD exitCode;
  const char* says;
};

void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.name; }

const ConsoleCase kConsoleCases[] = {
    {"NoUpdateFile", "/auto /wait:0", 1, "Quelvo: exit code 1, "},
    {"NotUnderstood", "/auto /bogus", 9, "Not understood: /bogus"},
    {"ReportNotOpened", "/auto \"/report:no such folder\\r.jsonl\"", 9,
     "(it cannot be opened for writing)"},
};

class ConsoleLines : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleLines, AScriptReadsTheEndOnItsOutput) {
  const ConsoleCase& c = GetParam();
  UpdateSession session;
  const std::string outputPath = session.folder.InCurrentFolder("output.txt");
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  UniqueHandle output(::CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(output);
  uidriver::LaunchOptions options = session.folder.Launch(c.arguments);
  options.standardOutput = output.get();
  ASSERT_TRUE(session.app.Start(options));
  EXPECT_EQ(session.app.WaitForExit(kExitBoundMs), c.exitCode);
  output.reset();
  const std::string text = ReadText(outputPath);
  EXPECT_NE(text.find(c.says), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleLines, ::testing::ValuesIn(kConsoleCases),
                         [](const ::testing::TestParamInfo<ConsoleCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
