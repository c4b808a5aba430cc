// The presence watch's own rules, with a stand-in dialog and an emulated
// device in the test's process: what a tick shows and sets, the unplug rule
// (a stop box and the end of the program only while updating), and a driver
// installer that starts at most once, only while no probe found the device.
#include <gtest/gtest.h>

#include <windows.h>
// windows.h must come first.
#include <dbt.h>
#include <tlhelp32.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/DriverInstaller.h"
#include "device/PresenceWatch.h"
#include "harness/fakes/EmulatedSurroundings.h"
#include "harness/fakes/FakeDialog.h"
#include "harness/support/TempFolder.h"
#include "harness/support/TestFiles.h"
#include "text/LangKeys.h"

namespace {
constexpr const char* kInstaller = kDriverInstallerName;
constexpr char kInstallerLog[] = "Prossel.log";
constexpr DWORD kInstallerEndMs = 10000;
constexpr DWORD kPollMs = 20;

class WatchWithFakeDialog : public testing::Test {
 protected:
  WatchWithFakeDialog() : watch(dialog, {deviceReady, probeDone, updating, awaitingNextDevice}) {}

  void SetUp() override { ASSERT_TRUE(surroundings.Start()); }

  PresenceWatch::TickEnd Tick() { return watch.OnTimer(presence::kTimerId); }

  bool deviceReady = false;
  bool probeDone = true;
  bool updating = false;
  bool awaitingNextDevice = false;
  EmulatedSurroundings surroundings;
  FakeDialog dialog;
  PresenceWatch watch;
};

struct TickCase {
  const char* name;
  bool present;
  bool updating;
  // What the tick shows and leaves.
  const char* statusKey;
  bool stopBoxAndExit;
  std::vector<UINT> nextPeriods;
  bool updatingAfter;
};

class PresenceTick : public WatchWithFakeDialog, public testing::WithParamInterface<TickCase> {};

TEST_P(PresenceTick, ShowsTheDeviceAndEndsTheProgramOnlyWhenItGoesDuringAnUpdate) {
  const TickCase& c = GetParam();
  if (!c.present) surroundings.device().Unplug();
  deviceReady = !c.present;
  updating = c.updating;
  bool updatingDuringBox = true;
  dialog.onBox = [&] { updatingDuringBox = updating; };

  const PresenceWatch::TickEnd end = Tick();
  EXPECT_EQ(deviceReady, c.present);
  EXPECT_EQ(dialog.StatusTexts(), std::vector<std::string>{Keyed(c.statusKey)});
  EXPECT_EQ(dialog.TimerPeriods(), c.nextPeriods);
  EXPECT_EQ(updating, c.updatingAfter);
  if (c.stopBoxAndExit) {
    ASSERT_EQ(dialog.Boxes().size(), 1u);
    EXPECT_EQ(dialog.Boxes()[0].text, Keyed(lang::kBoxDownloadFailed));
    EXPECT_EQ(dialog.Boxes()[0].type, static_cast<UINT>(MB_ICONSTOP));
    // Cleared before the box: ticks during the box do not show it again.
    EXPECT_FALSE(updatingDuringBox);
    EXPECT_EQ(dialog.ExitCount(), 1);
    EXPECT_EQ(end, PresenceWatch::TickEnd::kHandled);
  } else {
    EXPECT_TRUE(dialog.Boxes().empty());
    EXPECT_EQ(dialog.ExitCount(), 0);
    EXPECT_EQ(end, PresenceWatch::TickEnd::kPassOn);
  }
}

constexpr UINT kAttached = presence::kAttachedPeriodMs;
constexpr UINT kDetached = presence::kDetachedPeriodMs;

INSTANTIATE_TEST_SUITE_P(
    Ticks, PresenceTick,
    testing::Values(
        TickCase{
            "AttachedWhileIdle", true, false, lang::kDeviceAttached, false, {kAttached}, false},
        TickCase{
            "AttachedWhileUpdating", true, true, lang::kDeviceAttached, false, {kAttached}, true},
        TickCase{
            "DetachedWhileIdle", false, false, lang::kDeviceNotAttached, false, {kDetached}, false},
        TickCase{"DetachedWhileUpdating", false, true, lang::kDeviceNotAttached, true, {}, false}),
    [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

using PresenceWatchRules = WatchWithFakeDialog;

TEST_F(PresenceWatchRules, ATickDuringTheStopBoxShowsNoSecondBox) {
  surroundings.device().Unplug();
  updating = true;
  // Once only, so that a watch that breaks the rule still ends.
  dialog.onBox = [&] {
    if (dialog.Boxes().size() == 1) Tick();
  };
  Tick();
  EXPECT_EQ(dialog.Boxes().size(), 1u);
  EXPECT_EQ(dialog.ExitCount(), 1);
}

// After a complete run the button comes back only for a device attached
// anew: not while the updated one stays, nor while none is attached.
TEST_F(PresenceWatchRules, AfterACompleteRunOnlyTheNextDeviceGetsTheButton) {
  awaitingNextDevice = true;
  Tick();
  EXPECT_EQ(dialog.EnableCount(), 0);
  surroundings.device().Unplug();
  Tick();
  Tick();
  EXPECT_EQ(dialog.EnableCount(), 0);
  EXPECT_TRUE(awaitingNextDevice);
  surroundings.device().Attach();
  Tick();
  EXPECT_EQ(dialog.EnableCount(), 1);
  EXPECT_FALSE(awaitingNextDevice);
  Tick();
  EXPECT_EQ(dialog.EnableCount(), 1);
}

TEST_F(PresenceWatchRules, TicksOfAnotherTimerArePassedOnUnprobed) {
  EXPECT_EQ(watch.OnTimer(presence::kTimerId + 1), PresenceWatch::TickEnd::kPassOn);
  EXPECT_TRUE(dialog.StatusTexts().empty());
  EXPECT_FALSE(deviceReady);
}

// A device change the system tells of brings the next probe forward; only
// a device's arrival or a change of the device tree does.
struct ChangeCase {
  const char* name;
  WPARAM event;
  bool bringsProbe;
};

class DeviceChange : public WatchWithFakeDialog, public testing::WithParamInterface<ChangeCase> {};

TEST_P(DeviceChange, BringsTheNextTickForwardWithoutProbingInTheNotification) {
  watch.OnDeviceChange(GetParam().event);
  const std::vector<UINT> brought = {presence::kDeviceChangeDelayMs};
  EXPECT_EQ(dialog.TimerPeriods(), GetParam().bringsProbe ? brought : std::vector<UINT>{});
  // The probe comes with the tick: a notification's handler does not load
  // the library and open the device itself.
  EXPECT_TRUE(dialog.StatusTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Events, DeviceChange,
    testing::Values(ChangeCase{"DeviceTreeChanged", DBT_DEVNODES_CHANGED, true},
                    ChangeCase{"DeviceArrived", DBT_DEVICEARRIVAL, true},
                    ChangeCase{"DeviceRemoved", DBT_DEVICEREMOVECOMPLETE, false},
                    ChangeCase{"ConfigurationChanged", DBT_CONFIGCHANGED, false}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(PresenceWatchRules, ABurstOfDeviceChangesBringsOneProbe) {
  surroundings.device().Unplug();
  Tick();
  surroundings.device().Attach();
  // A plug-in is told of several times over.
  for (int i = 0; i < 5; ++i) watch.OnDeviceChange(DBT_DEVNODES_CHANGED);
  watch.OnDeviceChange(DBT_DEVICEARRIVAL);
  const UINT brought = presence::kDeviceChangeDelayMs;
  EXPECT_EQ(dialog.TimerPeriods(), (std::vector<UINT>{kDetached, brought}));
  Tick();
  EXPECT_TRUE(deviceReady);
  EXPECT_EQ(dialog.TimerPeriods(), (std::vector<UINT>{kDetached, brought, kAttached}));
  // Once the tick has come, the next change brings the next one.
  watch.OnDeviceChange(DBT_DEVNODES_CHANGED);
  watch.OnDeviceChange(DBT_DEVNODES_CHANGED);
  EXPECT_EQ(dialog.TimerPeriods(), (std::vector<UINT>{kDetached, brought, kAttached, brought}));
}

TEST_F(PresenceWatchRules, NothingIsProbedOnceTheDialogHasClosed) {
  watch.Stop();
  watch.OnDeviceChange(DBT_DEVNODES_CHANGED);
  watch.OnDeviceChange(DBT_DEVICEARRIVAL);
  EXPECT_EQ(Tick(), PresenceWatch::TickEnd::kPassOn);
  EXPECT_TRUE(dialog.TimerPeriods().empty());
  EXPECT_TRUE(dialog.StatusTexts().empty());
  EXPECT_FALSE(deviceReady);
}

// A bench probes often only while it waits for a device: an attached device
// is probed at the dialog's period.
TEST_F(PresenceWatchRules, ABenchProbesOftenOnlyWhileNoDeviceIsAttached) {
  watch.ProbeOftenWhileDetached();
  surroundings.device().Unplug();
  Tick();
  surroundings.device().Attach();
  Tick();
  EXPECT_EQ(dialog.TimerPeriods(),
            (std::vector<UINT>{presence::kBenchDetachedPeriodMs, kAttached}));
}

// True once no installer started from `folder` runs any more.
bool WaitUntilNoInstallerRunsFrom(const std::string& folder) {
  const std::string prefix = folder + "\\";
  auto running = [&] {
    UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot.get(), &entry); more;
         more = ::Process32Next(snapshot.get(), &entry)) {
      if (::lstrcmpiA(entry.szExeFile, kInstaller) != 0) continue;
      UniqueHandle process(
          ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
      char image[MAX_PATH] = "";
      DWORD size = MAX_PATH;
      if (process && ::QueryFullProcessImageNameA(process.get(), 0, image, &size) &&
          ::_strnicmp(image, prefix.c_str(), prefix.size()) == 0) {
        return true;
      }
    }
    return false;
  };
  for (DWORD waited = 0; waited < kInstallerEndMs; waited += kPollMs) {
    if (!running()) return true;
    ::Sleep(kPollMs);
  }
  return false;
}

size_t LogLines(const std::string& path) {
  size_t lines = 0;
  for (unsigned char c : ReadBytes(path)) lines += c == '\n';
  return lines;
}

// The program's folder is one of the test's own, apart from the current
// folder the surroundings give.
class WatchWithInstaller : public WatchWithFakeDialog {
 protected:
  WatchWithInstaller() {
    dialog.programFolder = m_programFolder.path();
    probeDone = false;
  }

  bool AddInstaller(const std::string& folder) const {
    return CopyInto(BinPath(kInstaller), folder, kInstaller);
  }
  // Starts of the installer in `folder`, once every start has ended.
  size_t StartsFrom(const std::string& folder) const {
    EXPECT_TRUE(WaitUntilNoInstallerRunsFrom(folder));
    return LogLines(folder + "\\" + kInstallerLog);
  }
  const std::string& ProgramFolder() const { return m_programFolder.path(); }

 private:
  TempFolder m_programFolder;
};

struct InstallerCase {
  const char* name;
  std::vector<bool> presentAtTicks;
  size_t starts;
};

class DriverInstaller : public WatchWithInstaller,
                        public testing::WithParamInterface<InstallerCase> {};

TEST_P(DriverInstaller, StartsAtMostOnceAndOnlyBeforeTheDeviceWasFound) {
  ASSERT_TRUE(AddInstaller(ProgramFolder()));
  for (bool present : GetParam().presentAtTicks) {
    if (present) {
      surroundings.device().Attach();
    } else {
      surroundings.device().Unplug();
    }
    Tick();
  }
  EXPECT_EQ(StartsFrom(ProgramFolder()), GetParam().starts);
  EXPECT_TRUE(probeDone);
  EXPECT_TRUE(dialog.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Probes, DriverInstaller,
    testing::Values(InstallerCase{"AbsentAtEveryTick", {false, false, false}, 1},
                    InstallerCase{"FoundFirstThenGone", {true, false, false}, 0},
                    InstallerCase{"AbsentFoundAbsent", {false, true, false}, 1}),
    [](const testing::TestParamInfo<InstallerCase>& info) { return std::string(info.param.name); });

// Where the installer lies decides whether it starts as it is, only after a
// Yes that names its full path, or not at all.
enum class LiesIn { kProgramFolder, kCurrentFolderOnly, kBothFolders, kNeither, kTheOneFolder };

struct PlaceCase {
  const char* name;
  LiesIn liesIn;
  bool answerYes;
  bool asked;
  size_t programFolderStarts;
  size_t currentFolderStarts;
};

class InstallerPlaces : public WatchWithInstaller, public testing::WithParamInterface<PlaceCase> {};

TEST_P(InstallerPlaces, OneOnlyInTheCurrentFolderStartsOnlyOnceTheUserAgrees) {
  const PlaceCase& c = GetParam();
  const std::string& current = surroundings.Folder();
  if (c.liesIn == LiesIn::kTheOneFolder) dialog.programFolder = current;
  if (c.liesIn == LiesIn::kProgramFolder || c.liesIn == LiesIn::kBothFolders) {
    ASSERT_TRUE(AddInstaller(ProgramFolder()));
  }
  if (c.liesIn != LiesIn::kProgramFolder && c.liesIn != LiesIn::kNeither) {
    ASSERT_TRUE(AddInstaller(current));
  }
  dialog.answerYes = c.answerYes;
  surroundings.device().Unplug();
  Tick();

  const std::vector<ShownBox> boxes = dialog.Boxes();
  ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
  if (c.asked) {
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO));
    EXPECT_NE(boxes[0].text.find(current + "\\" + kInstaller), std::string::npos) << boxes[0].text;
  }
  EXPECT_EQ(StartsFrom(ProgramFolder()), c.programFolderStarts);
  EXPECT_EQ(StartsFrom(current), c.currentFolderStarts);
  EXPECT_TRUE(probeDone);
}

INSTANTIATE_TEST_SUITE_P(
    Places, InstallerPlaces,
    testing::Values(
        PlaceCase{"BesideTheProgram", LiesIn::kProgramFolder, false, false, 1, 0},
        PlaceCase{"OnlyInTheCurrentFolderAnsweredNo", LiesIn::kCurrentFolderOnly, false, true, 0,
                  0},
        PlaceCase{"OnlyInTheCurrentFolderAnsweredYes", LiesIn::kCurrentFolderOnly, true, true, 0,
                  1},
        PlaceCase{"InBothTheOneBesideTheProgram", LiesIn::kBothFolders, true, false, 1, 0},
        PlaceCase{"InNeither", LiesIn::kNeither, true, false, 0, 0},
        PlaceCase{"CurrentFolderIsTheProgramFolder", LiesIn::kTheOneFolder, false, false, 0, 1}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });
}  // namespace
