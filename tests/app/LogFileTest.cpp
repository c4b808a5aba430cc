// /log: and /report: name files of the user's own, opened once at the start
// through one checked open: a path that is a link, a folder or a device is
// refused before anything is written (exit code 9, as a command line not
// understood, with the usage box unless /auto), and what a link names is
// left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/session/UpdateSession.h"
#include "harness/support/TestFiles.h"
#include "harness/support/UnixLink.h"
#include "harness/uidriver/RefusedStart.h"

namespace {
constexpr char kTargetName[] = "settings.ini";
constexpr char kTargetText[] = "[not a log]\r\nkeep=this\r\n";
constexpr char kFileName[] = "run.jsonl";

struct LogCase {
  const char* name;
  const char* option;  // "/log:" or "/report:"
  // Makes `log`, beside `target`; false when it could not.
  std::function<bool(const std::string& log, const std::string& target)> make;
  bool unattended;
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

bool Link(const std::string& log, const std::string& target) {
  return MakeUnixLink(UnixPathOf(target), log);
}

bool Folder(const std::string& log, const std::string&) { return MakeFolder(log); }

const LogCase kCases[] = {
    {"LinkUnattended", "/log:", Link, true},
    {"LinkWithABox", "/log:", Link, false},
    {"FolderUnattended", "/log:", Folder, true},
    // A report line carries text the device sent.
    {"ReportLinkUnattended", "/report:", Link, true},
    {"ReportLinkWithABox", "/report:", Link, false},
    {"ReportFolderUnattended", "/report:", Folder, true},
};

class RefusedLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(RefusedLog, IsNeverWritten) {
  const LogCase& c = GetParam();
  UpdateSession session;
  const std::string target = session.folder.InCurrentFolder(kTargetName);
  const std::string log = session.folder.InCurrentFolder(kFileName);
  ASSERT_TRUE(WriteText(target, kTargetText));
  if (UnixPathOf(target).empty()) GTEST_SKIP() << "no Wine";
  ASSERT_TRUE(c.make(log, target));
  ASSERT_TRUE(session.device.Start());

  const std::string arguments = std::string(c.unattended ? "/auto " : "") + c.option + kFileName;
  ASSERT_TRUE(session.app.Start(session.folder.Launch(arguments)));
  const uidriver::RefusedStart end =
      uidriver::AwaitRefusedStart(session.app, !c.unattended, kRunTimeoutMs);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.sawBox, !c.unattended);
  if (!c.unattended) {
    EXPECT_NE(end.boxText.find(log), std::string::npos) << end.boxText;
  }
  EXPECT_FALSE(end.dialogBesideBox);
  EXPECT_EQ(end.exitCode, 9u);
  EXPECT_EQ(ReadText(target), kTargetText);
  EXPECT_EQ(session.device.OpenCount(DevicePipe::kPresence), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedLog, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LogCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
