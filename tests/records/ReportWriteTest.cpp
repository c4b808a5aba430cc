// A report line is on the disk whole or not at all, and a bench does not go
// on without its record. The disk fills up through the report's file-call
// seam: part of a line goes out for real, then the writes fail or take
// nothing, as on a full disk or a lost share (no such disk here).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/RunSurroundings.h"
#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"
#include "harness/uidriver/Poll.h"
#include "records/ParentConsole.h"
#include "records/ReportFileCalls.h"
#include "unattended/UnattendedRun.h"
#include "update/RunEnd.h"

namespace {

constexpr char kEarlierLine[] = "{\"earlier\":true}\n";
constexpr DWORD kUnlimited = 0xFFFFFFFF;
constexpr DWORD kHalfALine = 100;
const DWORD kReportLostId = static_cast<DWORD>(ExitCode::kReportUnwritable);

// A disk with `room` bytes left: a write beyond it takes what fits and then
// fails (or, on a disk that tells nothing, succeeds short, and the next
// takes nothing). Each write takes at most `largestWrite` bytes.
class FillingDisk final : public ReportFileCalls {
 public:
  DWORD room = kUnlimited;
  bool failWhenFull = true;
  DWORD largestWrite = kUnlimited;
  bool flushFails = false;
  bool cutBackFails = false;

  bool Write(HANDLE file, const char* bytes, DWORD size, DWORD& written) override {
    const DWORD fits = std::min({size, room, largestWrite});
    written = 0;
    if (fits > 0 && !ReportFileCalls::Write(file, bytes, fits, written)) return false;
    room -= room == kUnlimited ? 0 : written;
    if (written < size && room == 0 && failWhenFull) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    return true;
  }
  bool Flush(HANDLE file) override { return !flushFails && ReportFileCalls::Flush(file); }
  bool CutBack(HANDLE file, unsigned long long size) override {
    return !cutBackFails && ReportFileCalls::CutBack(file, size);
  }
};

struct Event {
  WORD type;
  DWORD id;
};

class EventRecorder final : public EventSink {
 public:
  void Write(WORD type, DWORD eventId, const std::wstring*, WORD) override {
    events.push_back({type, eventId});
  }
  std::vector<Event> events;
};

// What follows the line that was there before, after the run.
enum class Left { kNothing, kTheLine, kHalfALine };

struct WriteCase {
  const char* name;
  void (*fill)(FillingDisk& disk);
  bool lost;
  Left left;
  // A later run, the disk freed again, adds its line after the last whole one.
  bool laterLineThere;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

const WriteCase kWriteCases[] = {
    {"NoRoomAtAll", [](FillingDisk& d) { d.room = 0; }, true, Left::kNothing, true},
    {"HalfALineThenDiskFull", [](FillingDisk& d) { d.room = kHalfALine; }, true, Left::kNothing,
     true},
    {"HalfALineTakenWithoutAnError",
     [](FillingDisk& d) {
       d.room = kHalfALine;
       d.failWhenFull = false;
     },
     true, Left::kNothing, true},
    // The line is whole but perhaps not on the disk.
    {"FlushFails", [](FillingDisk& d) { d.flushFails = true; }, true, Left::kTheLine, true},
    // What cannot be cut back stays, and nothing more runs on from it.
    {"HalfALineThatCannotBeCutBack",
     [](FillingDisk& d) {
       d.room = kHalfALine;
       d.cutBackFails = true;
     },
     true, Left::kHalfALine, false},
    // Short writes that go on: the rest goes out after them.
    {"ManyShortWrites", [](FillingDisk& d) { d.largestWrite = 7; }, false, Left::kTheLine, true},
};

class ReportWrite : public ::testing::TestWithParam<WriteCase> {
 protected:
  ReportWrite() : surroundings(RunLog(folder / "update.log")) {
    surroundings.UseEventSink(events);
    surroundings.UseReportCalls(disk);
    surroundings.SetUpdateFolder(folder.path().c_str());
  }

  // One run whose record is the line `Line()` gives.
  void TellRun() {
    surroundings.RunStarted();
    surroundings.StageEnded("firmware.qv9", 0, RunEnd::kStageSkippedAbsent, 0, 0.0, nullptr);
    surroundings.RunEnded(RunEnd::kComplete);
  }
  std::string Line() const { return RunReport::LineOf(surroundings.LastRun()) + "\n"; }

  TempFolder folder;
  const std::string report = folder / "report.jsonl";
  FillingDisk disk;
  EventRecorder events;
  RunSurroundings surroundings;
};

TEST_P(ReportWrite, LeavesOnlyWholeLinesAndSaysWhenOneIsLost) {
  const WriteCase& c = GetParam();
  ASSERT_TRUE(WriteText(report, kEarlierLine));
  ASSERT_EQ(surroundings.OpenReport(report), LogFileRefusal::kNone);
  c.fill(disk);
  TellRun();
  const std::string line = Line();
  const std::string left[] = {"", line, line.substr(0, kHalfALine)};
  const std::string afterFirst = ReadText(report);
  EXPECT_EQ(afterFirst, kEarlierLine + left[static_cast<int>(c.left)]);
  EXPECT_EQ(surroundings.ReportLost(), c.lost);
  ASSERT_FALSE(events.events.empty());
  const bool lostEvent = events.events.back().id == kReportLostId;
  EXPECT_EQ(lostEvent, c.lost);
  if (lostEvent) {
    EXPECT_EQ(events.events.back().type, EVENTLOG_ERROR_TYPE);
  }
  const std::string log = ReadText(folder / "update.log");
  EXPECT_EQ(log.find("report line could not be written to " + report) != std::string::npos, c.lost)
      << log;

  disk = FillingDisk();
  TellRun();
  const std::string later = ReadText(report);
  if (c.laterLineThere) {
    EXPECT_EQ(later, afterFirst + Line());
  } else {
    EXPECT_EQ(later, afterFirst);
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, ReportWrite, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                           return std::string(info.param.name);
                         });

// The bench: a run whose line is lost ends it after that device, with its
// own exit code ahead of any device's, said on the starter's output.
class BenchRecord : public ::testing::Test {
 protected:
  BenchRecord() : surroundings(RunLog(std::string())), bench(surroundings, deviceReady) {
    surroundings.UseEventSink(events);
    surroundings.UseReportCalls(disk);
    surroundings.SetUpdateFolder(folder.path().c_str());
  }

  // The bench's next device, attached, run to `end`; gone by the run's end,
  // so that the bench waits for the next at once.
  UnattendedRun::Step RunDevice(RunEnd end) {
    deviceReady = true;
    EXPECT_EQ(bench.AfterProbe(), UnattendedRun::Step::kStartRun);
    surroundings.RunStarted();
    surroundings.RunEnded(end);
    deviceReady = false;
    return bench.AfterRun();
  }

  TempFolder folder;
  FillingDisk disk;
  EventRecorder events;
  RunSurroundings surroundings;
  bool deviceReady = false;
  UnattendedRun bench;
};

TEST_F(BenchRecord, ALostLineEndsTheBenchAfterThatDeviceWithItsOwnExitCode) {
  ASSERT_TRUE(WriteText(folder / "firmware.qv9", "there"));
  ASSERT_EQ(surroundings.OpenReport(folder / "report.jsonl"), LogFileRefusal::kNone);
  // The starter's output is a file of the test's own.
  const std::string outputPath = folder / "output.txt";
  UniqueHandle output(::CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(output);
  const HANDLE testOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, output.get());
  ParentConsole console;
  surroundings.TellConsole(console);
  bench.Enable(0, 0, true);
  bench.Begin(folder.path());

  // A device that failed first: the lost record still decides the code.
  EXPECT_EQ(RunDevice(RunEnd::kDeviceLost), UnattendedRun::Step::kGoOn);
  EXPECT_EQ(RunDevice(RunEnd::kComplete), UnattendedRun::Step::kGoOn);
  disk.room = 0;
  EXPECT_EQ(RunDevice(RunEnd::kComplete), UnattendedRun::Step::kClose);
  EXPECT_EQ(bench.Updated(), 2u);
  EXPECT_EQ(bench.Failed(), 1u);
  EXPECT_EQ(bench.Conclude(), 11);
  ::SetStdHandle(STD_OUTPUT_HANDLE, testOutput);
  // The lines go out on a thread of their own: the last is the exit code's.
  std::string said;
  uidriver::WaitUntil([&] {
    said = ReadText(outputPath);
    return said.find("Quelvo: exit code") != std::string::npos;
  });
  EXPECT_NE(said.find("the report line could not be written to " + (folder / "report.jsonl")),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Quelvo: exit code 11, "), std::string::npos) << said;
}

}  // namespace
