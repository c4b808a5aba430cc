/*
 * Drives one fault-campaign case against the running program and its emulated device, and turns
 * what it sees into checks and a report row. Start reads the program's texts, starts the session
 * and records a thread baseline, and ClickUpdate or StartClock resets the clock that Watch
 * measures its bound from. Watch and WatchQuietFor loop over ServeBoxes, which records each new
 * message box and presses OK on at most one, and SampleLines, which notes when the "image sent"
 * text shows and beside which stage. The Expect and Check methods later compare those records with
 * the wire layout, each adding a note to the invariants. The destructor closes the program through
 * ExpectCleanClose and then writes the row, unless the test was skipped.
 */
#include "tests/faults/CampaignCase.h"

#include <algorithm>
#include <map>

#include "harness/session/ProcessGauge.h"
#include "harness/support/TestFiles.h"
#include "tests/faults/CampaignRow.h"

namespace {
constexpr DWORD kWatchIntervalMs = 20;
// A box pressed less than this long ago is not pressed again, giving it time to close.
constexpr DWORD kPressAgainMs = 2000;
// How long ExpectReceivedExactly waits for the device's count to reach the expected bytes.
constexpr DWORD kCaptureSettleMs = 2000;
constexpr DWORD kExitWaitMs = 10000;
// How long ExpectCleanClose keeps clicking Cancel before it gives up on the program ending.
constexpr DWORD kCloseBoundMs = 15000;
constexpr DWORD kThreadsBackMs = 5000;
// A pause after the start before the thread baseline is read.
constexpr DWORD kProbeSettleMs = 100;

// The icon is read off the screen, where a box of a test running beside this
// one may cover it for a moment: the box is raised first, and the reading
// counts once two in a row agree.
uidriver::BoxIcon SettledIcon(const uidriver::MessageBoxWindow& box) {
  // Up to five readings 100 ms apart; if no two in a row agree, the last reading is returned.
  constexpr int kReadings = 5;
  constexpr DWORD kReadingGapMs = 100;
  uidriver::BoxIcon last = uidriver::BoxIcon::kUnknown;
  for (int reading = 0; reading < kReadings; ++reading) {
    ::SetWindowPos(box.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const uidriver::BoxIcon icon = box.Icon();
    // The first reading has nothing to agree with, so a match needs reading 1 or later.
    if (reading > 0 && icon == last) return icon;
    last = icon;
    ::Sleep(kReadingGapMs);
  }
  return last;
}

// The boxes in order, each by the start of its text and its icon.
std::string Summary(const std::vector<SeenBox>& boxes) {
  constexpr size_t kShownText = 24;
  std::string all;
  for (const SeenBox& box : boxes) {
    // Texts longer than 24 characters are cut to 24 plus "...".
    const std::string text =
        box.text.size() > kShownText ? box.text.substr(0, kShownText) + "..." : box.text;
    all += (all.empty() ? "\"" : ", \"") + text + "\" (" + uidriver::BoxIconName(box.icon) + ")";
  }
  // Two boxes give "\"first\" (icon), \"second\" (icon)"; no boxes give "none".
  return all.empty() ? "none" : all;
}

DWORD ThreadsOf(const uidriver::AppProcess& app) { return ProcessGauge(app.Handle()).Threads(); }
}  // namespace

CampaignCase::CampaignCase(const DeviceEmulatorConfig& config) : session(config) {}

CampaignCase::~CampaignCase() {
  // Closing comes first: its checks add invariants and may fail the test, and `held` below reads
  // the failures after them.
  ExpectCleanClose();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  CampaignRow row;
  row.group = test->test_suite_name();
  row.name = test->name();
  row.outcome = m_outcome;
  for (const std::string& invariant : m_invariants) {
    // The notes are joined with "; " in the order the checks made them.
    row.invariants += (row.invariants.empty() ? "" : "; ") + invariant;
  }
  row.timeMs = m_endMs;
  row.boundMs = m_boundMs;
  row.held = !::testing::Test::HasFailure();
  // A skipped case writes no row.
  if (::testing::Test::IsSkipped()) return;
  WriteCampaignRow(row);
}

DeviceEmulatorConfig CampaignCase::RealDevice() {
  DeviceEmulatorConfig config;
  // The small size is read from a fresh config, so the case follows the config's own default.
  config.pipeBufferBytes = config.smallPipeBufferBytes;
  return config;
}

void CampaignCase::AddStageFile(int stage, const Bytes& file, bool sent) {
  session.AddStageFile(stage, file);
  // A file not sent is still written for the program, but it is left out of the layout, so the
  // expected stream has none of its bytes.
  if (sent) layout.AddImage(stage, file);
}

::testing::AssertionResult CampaignCase::Start(const StartHow& how) {
  // The texts are read once before the start; an empty sent text turns off SampleLines and the
  // image-sent check.
  m_sentText = LangText(lang::kImageSent);
  m_completeText = LangText(lang::kUpdateComplete);
  for (int stage = 0; stage < kStageCount; ++stage) {
    m_stageTexts[stage] = LangText(kUpdateStages[stage].statusKey);
  }
  // The failure names the step of the start that failed.
  if (!session.Start(how)) return ::testing::AssertionFailure() << session.FailedStep();
  ::Sleep(kProbeSettleMs);
  // The baseline is taken after the settle pause; RunOver and CheckThreadsBack compare the thread
  // count against it.
  m_threadBaseline = ThreadsOf(session.app);
  // The clock starts here, and ClickUpdate restarts it, so a bound counts from the click when
  // there is one.
  StartClock();
  return ::testing::AssertionSuccess();
}

void CampaignCase::StartClock() { m_clockStart = ::GetTickCount64(); }

void CampaignCase::ClickUpdate() {
  StartClock();
  session.ClickUpdate();
}

DWORD CampaignCase::ElapsedMs() const {
  return static_cast<DWORD>(::GetTickCount64() - m_clockStart);
}

bool CampaignCase::Watch(const std::function<bool()>& settled, DWORD boundMs) {
  // The bound is kept for the report row.
  m_boundMs = boundMs;
  for (;;) {
    ServeBoxes();
    SampleLines();
    // Checked after the pass, so boxes and lines up to this moment are recorded before the end.
    if (settled()) {
      m_endMs = ElapsedMs();
      return true;
    }
    // The bound counts from the clock's start, not from this call, so time before Watch counts
    // too.
    if (ElapsedMs() >= boundMs) {
      m_endMs = ElapsedMs();
      ADD_FAILURE() << "the case did not end within " << boundMs
                    << " ms; boxes seen: " << Summary(m_boxes) << "; bytes received "
                    << session.device.TotalBytes();
      return false;
    }
    ::Sleep(kWatchIntervalMs);
  }
}

void CampaignCase::WatchQuietFor(DWORD ms) {
  // This wait has its own deadline and neither checks nor ends on the case's bound.
  const ULONGLONG until = ::GetTickCount64() + ms;
  while (::GetTickCount64() < until) {
    ServeBoxes();
    SampleLines();
    ::Sleep(kWatchIntervalMs);
  }
}

void CampaignCase::ServeBoxes() {
  std::vector<uidriver::MessageBoxWindow> boxes = session.app.MessageBoxes();
  // Newest first: record the older ones first.
  for (auto box = boxes.rbegin(); box != boxes.rend(); ++box) {
    // A box is recorded once, by its handle; its text stays as first read.
    if (m_knownBoxes.count(box->Handle())) continue;
    m_knownBoxes.insert(box->Handle());
    // A box whose text cannot be read is recorded with an empty text.
    m_boxTexts[box->Handle()] = box->Text().value_or("");
    m_boxes.push_back(SeenBox{m_boxTexts[box->Handle()], SettledIcon(*box)});
  }
  // Counts the library boxes open at this moment; ExpectBoxes checks the most seen in any one
  // pass.
  size_t libraryBoxes = 0;
  for (const uidriver::MessageBoxWindow& box : boxes) {
    libraryBoxes += m_boxTexts[box.Handle()] == kLibraryUnloaded;
  }
  m_mostLibraryBoxes = std::max(m_mostLibraryBoxes, libraryBoxes);
  // One answer per pass, to the box on top, as a user would.
  for (const uidriver::MessageBoxWindow& box : boxes) {
    auto pressed = m_pressedAt.find(box.Handle());
    // A box pressed less than 2000 ms ago is skipped; the first box not pressed recently gets OK,
    // so each pass presses at most one.
    if (pressed != m_pressedAt.end() && ::GetTickCount64() - pressed->second < kPressAgainMs) {
      continue;
    }
    box.PressOk();
    m_pressedAt[box.Handle()] = ::GetTickCount64();
    break;
  }
}

void CampaignCase::SampleLines() {
  // No sampling before Start has read the texts, or once the program has ended.
  if (m_sentText.empty() || !session.app.IsRunning()) return;
  // The stage line is read on both sides of the result line: the pair counts
  // only if the stage did not change in between.
  std::optional<std::string> stageBefore = session.dialog.ControlText(IDC_STAGE_TEXT);
  std::optional<std::string> result = session.dialog.ControlText(IDC_RESULT_TEXT);
  std::optional<std::string> stageAfter = session.dialog.ControlText(IDC_STAGE_TEXT);
  // The result line must equal the sent text exactly, and both stage readings must agree.
  if (!stageBefore || !result || stageBefore != stageAfter || *result != m_sentText) return;
  // The completion text is recorded on its own, not as a stage.
  if (!m_completeText.empty() && *stageBefore == m_completeText) {
    m_sentShownAtCompletion = true;
    return;
  }
  const int stage = StageOfText(*stageBefore);
  // A stage text that is unknown or shared by two stages cannot be attributed.
  if (stage < 0) {
    m_sentShownUnattributed = true;
  } else {
    m_sentShownFor.insert(stage);
  }
}

int CampaignCase::StageOfText(const std::string& text) const {
  int found = -1;
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (m_stageTexts[stage] != text) continue;
    if (found >= 0) return -1;  // two stages share the text: cannot tell
    found = stage;
  }
  return found;
}

bool CampaignCase::SawBox(const std::string& text) const {
  return std::any_of(m_boxes.begin(), m_boxes.end(),
                     [&](const SeenBox& box) { return box.text == text; });
}

bool CampaignCase::BoxOpen() const { return !session.app.MessageBoxes().empty(); }

bool CampaignCase::BoxOpen(const std::string& text) const {
  for (const uidriver::MessageBoxWindow& box : session.app.MessageBoxes()) {
    // Only boxes ServeBoxes has recorded have a text here, so a box not yet recorded never
    // matches.
    auto known = m_boxTexts.find(box.Handle());
    if (known != m_boxTexts.end() && known->second == text) return true;
  }
  return false;
}

bool CampaignCase::RunOver(size_t bytes) const {
  // Both must hold: the bytes arrived and the thread count is at or below the baseline.
  return Received(bytes) && ThreadsOf(session.app) <= m_threadBaseline;
}

bool CampaignCase::ResultShows(const char* key) const {
  const std::string text = LangText(key);
  // A control text that cannot be read compares unequal, so the check is false.
  return session.dialog.ControlText(IDC_RESULT_TEXT) == text;
}

void CampaignCase::ExpectBoxes(const std::vector<BoxRule>& rules, bool ignoreLibraryBoxes) {
  std::vector<SeenBox> seen;
  for (const SeenBox& box : m_boxes) {
    // When library boxes are ignored, they are left out of the order check.
    if (!(ignoreLibraryBoxes && box.text == kLibraryUnloaded)) seen.push_back(box);
  }
  size_t next = 0;
  for (const BoxRule& rule : rules) {
    // Such a rule only needs the box seen once, anywhere in the run.
    if (ignoreLibraryBoxes && rule.text == kLibraryUnloaded) {
      EXPECT_TRUE(SawBox(kLibraryUnloaded)) << "no \"" << kLibraryUnloaded << "\" box";
      continue;
    }
    // Rules match seen boxes in order; a miss is allowed only for an optional rule, and the seen
    // box waits for the next rule. Example: rules A, optional B, C against seen A, C: A matches, B
    // misses, C matches, so next ends at 2.
    if (next < seen.size() && seen[next].text == rule.text) {
      EXPECT_EQ(seen[next].icon, rule.icon) << "box \"" << rule.text << "\"";
      ++next;
    } else {
      EXPECT_TRUE(rule.optional) << "missing box \"" << rule.text
                                 << "\"; seen: " << Summary(m_boxes);
    }
  }
  // Any seen box left unmatched after the last rule fails the check.
  EXPECT_EQ(next, seen.size()) << "unexpected boxes; seen: " << Summary(m_boxes);
  EXPECT_LE(m_mostLibraryBoxes, 1u) << "several \"" << kLibraryUnloaded << "\" boxes at once";
  const bool someOptional =
      std::any_of(rules.begin(), rules.end(), [](const BoxRule& rule) { return rule.optional; });
  // When some rules were optional, the boxes actually seen are noted so the report shows which
  // appeared.
  if (someOptional) Note("seen: " + Summary(m_boxes));
}

void CampaignCase::ExpectExitCodeZero() {
  const std::optional<DWORD> code = session.app.WaitForExit(kExitWaitMs);
  // An empty result means the program did not exit within the wait.
  EXPECT_EQ(code, std::optional<DWORD>(0)) << "a crash, a hang, or a kill";
  // Stops ExpectCleanClose from checking the exit a second time.
  m_exitChecked = true;
  Note("exit 0");
}

void CampaignCase::ExpectRunning() {
  EXPECT_TRUE(session.app.IsRunning()) << "the program ended";
  Note("no crash, runs on");
}

void CampaignCase::ExpectUpdateButtonEnabled(bool enabled) {
  EXPECT_EQ(session.dialog.IsControlEnabled(IDC_UPDATE_BUTTON), std::optional<bool>(enabled));
  Note(enabled ? "button usable" : "button disabled");
}

void CampaignCase::ExpectReceivedExactly(size_t bytes) {
  // ASSERT ends the check when more bytes are asked for than the layout holds, before the slice
  // below.
  ASSERT_LE(bytes, layout.Size());
  // The wait's result is not checked; the comparison below reports any shortfall.
  session.device.WaitForTotalBytes(bytes, kCaptureSettleMs);
  const Bytes got = session.device.Bytes();
  const Bytes want(layout.Stream().begin(), layout.Stream().begin() + bytes);
  EXPECT_EQ(got.size(), want.size()) << "bytes received";
  EXPECT_TRUE(got == want) << "the device got other bytes than the first " << bytes
                           << " of what should have been sent";
  Note("got " + std::to_string(bytes) + " of " + std::to_string(layout.Size()) + " B");
}

void CampaignCase::CheckPrefix() {
  const Bytes got = session.device.Bytes();
  const Bytes& stream = layout.Stream();
  // The size test comes first so std::equal never reads past the stream's end.
  const bool prefix =
      got.size() <= stream.size() && std::equal(got.begin(), got.end(), stream.begin());
  EXPECT_TRUE(prefix) << "the device got " << got.size() << " bytes that are not a prefix of the "
                      << stream.size()
                      << " that should have been sent: something doubled or reordered";
  Note("a prefix: nothing doubled or reordered");
}

void CampaignCase::CheckImageSentTexts() {
  if (m_sentText.empty()) {
    Note("(\"1030\" is empty here)");
    return;
  }
  EXPECT_FALSE(m_sentShownUnattributed) << "\"1030\" shown beside an unknown stage text";
  const size_t got = session.device.TotalBytes();
  for (int stage : m_sentShownFor) {
    // The stage's image must be in what is sent and the device's total must reach that image's end
    // offset.
    EXPECT_TRUE(layout.StageSent(stage) && got >= layout.StageEnd(stage))
        << "\"1030\" shown for stage " << stage + 1 << " whose image did not go out whole";
  }
  // The run said it is complete: every image went out whole.
  if (m_sentShownAtCompletion) {
    EXPECT_GE(got, layout.Size()) << "\"1030\" beside the completion text, with images missing";
  }
  Note("\"1030\" only for whole images");
}

void CampaignCase::CheckThreadsBack() {
  // A zero baseline means Start never reached the thread count, so there is nothing to compare.
  if (m_threadBaseline == 0) return;
  DWORD now = 0;
  const bool back = uidriver::WaitUntil(
      [&] {
        now = ThreadsOf(session.app);
        return now <= m_threadBaseline;
      },
      kThreadsBackMs);
  EXPECT_TRUE(back) << "threads: " << now << " now, " << m_threadBaseline << " before the run";
  Note("threads back to " + std::to_string(now));
}

void CampaignCase::ExpectCleanClose() {
  if (m_closed) return;
  m_closed = true;
  // Without a process handle the case was never started, which happens when it was skipped.
  if (!session.app.Handle()) return;  // never started: a skipped case
  // Threads are checked only while the program runs with no box open.
  if (session.app.IsRunning() && !BoxOpen()) CheckThreadsBack();
  if (session.app.IsRunning()) {
    const ULONGLONG deadline = ::GetTickCount64() + kCloseBoundMs;
    // Cancel is clicked and boxes answered every 100 ms until the program ends or 15000 ms pass.
    while (session.app.IsRunning() && ::GetTickCount64() < deadline) {
      session.dialog.Click(IDCANCEL);
      ServeBoxes();
      ::Sleep(kWatchIntervalMs * 5);
    }
  }
  // The exit is checked here only if ExpectExitCodeZero has not done it.
  if (!m_exitChecked) {
    EXPECT_EQ(session.app.WaitForExit(kExitWaitMs), std::optional<DWORD>(0))
        << "closing did not end the program with exit code 0";
    Note("closes with exit 0");
  }
  // The prefix and image-sent checks run for every case that was started, here at its close.
  CheckPrefix();
  CheckImageSentTexts();
}
