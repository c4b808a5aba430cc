/*
 * Runs the bench's figures against an emulated device. Prepare starts the device, publishes its
 * name for child writers, installs the program under test, and grows the device's capture so no
 * timed run pays for that. After that, each figure starts the program, times its runs from
 * outside, kills it, and adds rows to the shared table plus a printed summary. RawLimit sets the
 * writer style and fallback rate that PairedRawRate uses to pair each program run with a raw run.
 * DuringTransfer gathers the memory samples that PeakMemory reports and then clears.
 * LargeTextTable swaps in a padded text table for its own runs and puts the sample table back
 * afterwards.
 */
#include "bench/UpdateBench.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/resource.h"
#include "bench/BarPaintTimer.h"
#include "bench/Clock.h"
#include "bench/ImageFolder.h"
#include "bench/PresenceProbe.h"
#include "bench/RawPipeWriter.h"
#include "bench/RepeatBench.h"
#include "bench/TimedUpdate.h"
#include "bench/TransferObserver.h"
#include "bench/WaitCostWriter.h"
#include "harness/session/ProcessGauge.h"
#include "harness/support/TestFiles.h"
#include "text/LangText.h"
#include "update/ImageSender.h"
#include "update/ReleaseCheck.h"
#include "update/RunPlan.h"
#include "update/Sha256.h"
#include "update/UpdateFile.h"
#include "update/UpdateStages.h"

namespace {
constexpr DWORD kMiB = 1024 * 1024;
// Each raw writer run sends 16 MiB, spread over 16 MiB / kChunkSize writes.
constexpr DWORD kRawPayloadBytes = 16 * kMiB;
// Sender image sizes; the last equals kBigImageBytes, so it takes the bigRepetitions count.
constexpr DWORD kImageMiB[] = {4, 16, 64};
constexpr DWORD kBigImageBytes = 64 * kMiB;
// A ratio to the raw limit at or above this meets the goal.
constexpr double kThroughputGoal = 0.9;
constexpr double kClickToStartGoalMs = 50;
// The size of each of the per-stage images in FourFiles.
constexpr DWORD kFourFilesPayloadBytes = 3 * kMiB;
// The service bench's holdings are compared from this device on: the
// program's first runs settle its caches.
constexpr unsigned kFirstGaugedDevice = 50;
// Bytes per WaitingCost repetition; counts per MiB divide by 16.
constexpr DWORD kWaitCostBytes = 16 * kMiB;
// One tick of a stock Windows timer: what a wait of "one millisecond" lasts
// there unless the program raises the timer's resolution.
constexpr double kStockTimerTickSeconds = 0.0156;

// Time after start-up before idle readings begin.
constexpr DWORD kIdleSettleMs = 1000;
constexpr DWORD kIdleWindowMs = 10000;
constexpr int kPaints = 200;
constexpr int kProbes = 50;
constexpr double kPercentPerCore = 100;
// Fraction for the worst answer times, as a nearest-rank percentile.
constexpr double kLatencyP99 = 0.99;
// Two warm image blocks and a tenth for the rest.
constexpr double kMemoryGoalImages = 2 * 1.1;

// Figure 8: a text table of this size, nearly all of it comment lines in the
// section the presence watch reads at every probe; UTF-8 with its mark, as
// the translations are saved, so that the program reads it itself.
constexpr size_t kLargeTableBytes = 5 * 1000 * 1000;
// Repeated whole to pad the table, so the result ends at or a little above kLargeTableBytes, plus
// the mark.
constexpr char kCommentLine[] =
    "; a comment line, as a translator might leave many of them in a table\r\n";
// The section after whose header line the padding goes.
constexpr char kMessageHeader[] = "[message]";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr double kAnswerGoalMs = 50;

// Figure c: what checking a 64 MiB image against its checksum list adds,
// against the time the image takes to send.
constexpr double kChecksumCostGoal = 0.10;
constexpr unsigned kChecksumImageSeed = 64;

// The calling thread's processor time, user and kernel, in seconds.
double ThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  // Returns 0 when the times cannot be read, so a failure shows up as no cost.
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  // FILETIME counts 100-nanosecond ticks; e.g. a joined 64-bit count of 25,000,000 is 2.5 seconds.
  const auto seconds = [](const FILETIME& time) {
    constexpr double kTicksPerSecond = 1e7;
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime) /
           kTicksPerSecond;
  };
  return seconds(kernel) + seconds(user);
}

std::string MiB(double bytes) { return Fixed(bytes / bench::kBytesPerMiB, 1) + " MiB"; }

// The sample table with comment lines right after its "message" header, up
// to kLargeTableBytes; empty when the sample cannot be read.
std::string LargeTable() {
  // The sample text table from the bench's binary folder. An empty read has no header, so the
  // result is empty.
  const std::vector<unsigned char> bytes = ReadBytes(BinPath(kLangFileName));
  std::string table(bytes.begin(), bytes.end());
  const size_t header = table.find(kMessageHeader);
  if (header == std::string::npos) return std::string();
  // The padding goes after the whole header line, so the header itself stays intact.
  const size_t lineEnd = table.find('\n', header);
  if (lineEnd == std::string::npos) return std::string();
  std::string comments;
  while (comments.size() + table.size() < kLargeTableBytes) comments += kCommentLine;
  // insert returns the table it changed, and the mark is put in front of the padded text.
  return kUtf8Mark + table.insert(lineEnd + 1, comments);
}
}  // namespace

UpdateBench::UpdateBench(const BenchOptions& options, ResultTable& table)
    : m_options(options), m_table(table) {}

bool UpdateBench::Prepare() {
  // The device must be running before its name is published and before the warm-up write.
  if (!m_session.device.Start()) return false;
  // The raw writers, children of this process, reach the device by its name.
  ::SetEnvironmentVariableA(kDeviceNameVariable, m_session.config.name.c_str());
  // An empty name picks the program from the options, or failing that the bench's own build.
  if (!UseProgram(std::string())) return false;
  // The device's record of what it received grows to hold the largest image
  // now, so that no timed run pays for its growth.
  if (RawPipeWriter(m_session.device).SendFromThisProcess(kBigImageBytes + kImageHeaderSize) <= 0)
    return false;
  // The first window after a fresh display is slow to appear; not measured.
  const bool started = StartProgram(m_session.folder.ProgramFolder());
  // Killed whether or not the start succeeded; the function returns the start's result.
  m_session.app.Kill();
  return started;
}

bool UpdateBench::UseProgram(const std::string& program) {
  // A given path wins over the options' program, and both win over the binary next to the bench.
  // FALSE lets the copy overwrite the program already in the session's folder.
  const std::string& chosen = program.empty() ? m_options.program : program;
  const std::string own = BinPath("Quelvo.exe");
  return ::CopyFileA((chosen.empty() ? own : chosen).c_str(),
                     m_session.folder.ProgramPath().c_str(), FALSE) != FALSE;
}

// The device runs across all figures, so the session is told not to start it. The program runs in
// folder, where it finds its images.
bool UpdateBench::StartProgram(const std::string& folder) {
  StartHow how;
  how.startDevice = false;
  how.currentFolder = folder;
  return m_session.Start(how);
}

// The program is killed even when the start or the timing failed, so none is left running into the
// next run.
bool UpdateBench::RunUpdate(const ImageFolder& folder, UpdateMoments& moments) {
  const bool timed =
      StartProgram(folder.Path()) && TimeUpdate(m_session, folder.WireBytes(), moments);
  m_session.app.Kill();
  return timed;
}

// Like RunUpdate, with an observer running during the timed run. Only the longest answer between
// the click and the identification request is kept, one sample per run, and none when no answer
// fell in that span.
bool UpdateBench::RunWatchedUpdate(const ImageFolder& folder, UpdateMoments& moments,
                                   Samples& longestWait) {
  if (!StartProgram(folder.Path())) return false;
  TransferObserver observer(m_session.app.Handle(), m_session.dialog.Handle());
  observer.Start();
  const bool timed = TimeUpdate(m_session, folder.WireBytes(), moments);
  observer.Stop();
  m_session.app.Kill();
  if (!timed) return false;
  const Samples waits = observer.LatenciesBetween(moments.click, moments.request);
  if (!waits.Empty()) longestWait.Add(waits.Max());
  return true;
}

// The bar's client size, so IdleDialog times paints at the bar's own dimensions.
SIZE UpdateBench::ProgressBarSize() const {
  RECT client = {};
  ::GetClientRect(m_session.dialog.Control(IDC_PROGRESS), &client);
  return SIZE{client.right, client.bottom};
}

// Every style runs once per repetition, interleaved, so slow drifts in machine load affect all
// styles alike. The style with the highest median rate becomes the one paired runs use, and its
// median becomes the fallback rate.
bool UpdateBench::RawLimit() {
  RawPipeWriter writer(m_session.device);
  // The write count comes from integer division before it is widened to double.
  const double writes = kRawPayloadBytes / kChunkSize;
  Samples rates[kRawStyleCount];
  Samples inProcess;
  for (int i = 0; i < m_options.repetitions; ++i) {
    for (int style = 0; style < kRawStyleCount; ++style) {
      const double seconds = writer.SendFromChild(kRawPayloadBytes, kRawStyles[style]);
      // A failed or zero timing ends the figure before any row is added.
      if (seconds <= 0) return false;
      rates[style].Add(kRawPayloadBytes / seconds);
    }
    const double inProcessSeconds = writer.SendFromThisProcess(kRawPayloadBytes);
    if (inProcessSeconds <= 0) return false;
    inProcess.Add(kRawPayloadBytes / inProcessSeconds);
  }
  // Ties keep the earlier style, since only a strictly higher median replaces it.
  int fastest = 0;
  for (int style = 1; style < kRawStyleCount; ++style) {
    if (rates[style].Median() > rates[fastest].Median()) fastest = style;
  }
  m_rawStyle = kRawStyles[fastest];
  m_rawBytesPerSecond = rates[fastest].Median();
  const std::string writesOf = std::to_string(kChunkSize) + "-byte writes from another process, " +
                               MiB(kRawPayloadBytes) + ", a writer that ";
  for (int style = 0; style < kRawStyleCount; ++style) {
    m_table.Add("1 raw limit", "MiB/s, " + writesOf + RawStyleName(kRawStyles[style]), rates[style],
                1 / bench::kBytesPerMiB, 1);
  }
  Samples perWrite;
  // Per-write time from each rate: bytes over rate is the run's seconds, divided by the write
  // count. E.g. 16 MiB at 400 MiB/s is 0.04 s, which over 256 writes is about 156 µs.
  for (double rate : rates[fastest].Values()) perWrite.Add(kRawPayloadBytes / rate / writes);
  m_table.Add("1 raw limit",
              std::string("the limit: the fastest, a writer that ") + RawStyleName(m_rawStyle) +
                  ": µs per write",
              perWrite, bench::kMicrosecondsPerSecond, 0);
  m_table.Add("1 raw limit", "for reference: MiB/s from a thread of the device's own process",
              inProcess, 1 / bench::kBytesPerMiB, 1);
  std::printf("1 raw limit: %.1f MiB/s (min %.1f, max %.1f) from a writer that %s; others:",
              rates[fastest].Median() / bench::kBytesPerMiB,
              rates[fastest].Min() / bench::kBytesPerMiB,
              rates[fastest].Max() / bench::kBytesPerMiB, RawStyleName(m_rawStyle));
  for (int style = 0; style < kRawStyleCount; ++style) {
    if (style != fastest) std::printf(" %.1f", rates[style].Median() / bench::kBytesPerMiB);
  }
  std::printf(" MiB/s (%.1f MiB/s from the device's own process)\n",
              inProcess.Median() / bench::kBytesPerMiB);
  return true;
}

// A raw run just before each program run, so both see the same machine load. A failed raw run
// falls back to RawLimit's median.
double UpdateBench::PairedRawRate(DWORD payloadBytes) {
  const double seconds = RawPipeWriter(m_session.device).SendFromChild(payloadBytes, m_rawStyle);
  return seconds > 0 ? payloadBytes / seconds : m_rawBytesPerSecond;
}

bool UpdateBench::SenderThroughput() {
  std::string summary = "2 sender:";
  Samples untilStart;
  for (DWORD sizeMiB : kImageMiB) {
    ImageFolder folder;
    if (!folder.AddImage(kFirstStage, sizeMiB * kMiB, sizeMiB)) return false;
    // The 64 MiB image uses bigRepetitions, the smaller images use repetitions.
    const int repetitions =
        sizeMiB * kMiB >= kBigImageBytes ? m_options.bigRepetitions : m_options.repetitions;
    Samples senderRates, senderRatios, wholeRates, wholeRatios, untilStartOfThisSize;
    for (int i = 0; i < repetitions; ++i) {
      const double raw = PairedRawRate(sizeMiB * kMiB);
      UpdateMoments moments;
      if (!RunUpdate(folder, moments)) return false;
      const double payload = static_cast<double>(folder.PayloadBytes());
      // The sender rate leaves out everything before the first start command, while the whole rate
      // includes the click, identification and file load. E.g. 64 MiB over 0.5 s is 128 MiB/s.
      const double sender = payload / (moments.lastByte - moments.firstStart);
      const double whole = payload / (moments.lastByte - moments.click);
      senderRates.Add(sender);
      senderRatios.Add(sender / raw);
      wholeRates.Add(whole);
      wholeRatios.Add(whole / raw);
      // untilStart gathers every size for the overall row, while untilStartOfThisSize holds only
      // this size.
      untilStart.Add(moments.firstStart - moments.click);
      untilStartOfThisSize.Add(moments.firstStart - moments.click);
    }
    const std::string image = std::to_string(sizeMiB) + " MiB image";
    const std::string goal = "≥ " + Fixed(kThroughputGoal, 1);
    m_table.Add("2 sender", image + ": MiB/s", senderRates, 1 / bench::kBytesPerMiB, 1);
    m_table.Add("2 sender", image + ": ratio to the raw limit, measured just before", senderRatios,
                1, 2, goal);
    m_table.Add("2 sender", image + ", from the click: MiB/s", wholeRates, 1 / bench::kBytesPerMiB,
                1);
    m_table.Add("2 sender", image + ", from the click: ratio to the raw limit", wholeRatios, 1, 2);
    // The first image is read whole before its start command: its size shows.
    m_table.Add("2 sender", image + ", click to the first start command, ms", untilStartOfThisSize,
                bench::kMillisecondsPerSecond, 0);
    summary += " " + image + " " + Fixed(senderRates.Median() / bench::kBytesPerMiB, 1) +
               " MiB/s (" + Fixed(senderRatios.Median(), 2) + " of raw; from the click " +
               Fixed(wholeRatios.Median(), 2) + ");";
  }
  m_table.Add("2 sender",
              "click to the first start command (identification, file load; the device answers "
              "at once), ms",
              untilStart, bench::kMillisecondsPerSecond, 0,
              "< " + Fixed(kClickToStartGoalMs, 0) + " ms");
  std::printf("%s click to start command %.0f ms\n", summary.c_str(),
              untilStart.Median() * bench::kMillisecondsPerSecond);
  return true;
}

bool UpdateBench::WholeUpdate() {
  ImageFolder folder;
  if (!folder.AddDemoImages()) return false;
  const double wireBytes = static_cast<double>(folder.WireBytes());
  Samples walls, waits, raws, ratios, ratiosBesideWait;
  for (int i = 0; i < m_options.repetitions; ++i) {
    // Raw seconds for the folder's wire bytes, at a rate measured with a payload the size of the
    // folder's payload.
    const double rawSeconds = wireBytes / PairedRawRate(static_cast<DWORD>(folder.PayloadBytes()));
    raws.Add(rawSeconds);
    UpdateMoments moments;
    if (!RunUpdate(folder, moments)) return false;
    const double wall = moments.lastByte - moments.click;
    // The identification is the span from the request to the first start command.
    const double identification = moments.firstStart - moments.request;
    walls.Add(wall);
    waits.Add(identification);
    ratios.Add(rawSeconds / wall);
    // The same ratio with the identification's time taken out of the wall time; e.g. raw 2.0 s,
    // wall 2.5 s and identification 0.3 s give 0.80 and 0.91.
    ratiosBesideWait.Add(rawSeconds / (wall - identification));
  }
  const std::string bytes = MiB(static_cast<double>(folder.WireBytes()));
  m_table.Add("3 whole update", "demo folder (4 files, " + bytes + "): wall s", walls, 1, 2);
  m_table.Add("3 whole update",
              "of which the identification: request to the first start command (reply, "
              "listener's end, first file load), s",
              waits, 1, 2);
  m_table.Add("3 whole update", "raw time for the same bytes, s", raws, 1, 2);
  m_table.Add("3 whole update", "raw time / wall time", ratios, 1, 2,
              "≥ " + Fixed(kThroughputGoal, 1));
  m_table.Add("3 whole update", "raw time / (wall time − identification)", ratiosBesideWait, 1, 2);
  std::printf(
      "3 whole update: demo folder %s in %.2f s (min %.2f, max %.2f), identification %.2f s, "
      "raw %.2f s, ratio %.2f (%.2f beside the identification)\n",
      bytes.c_str(), walls.Median(), walls.Min(), walls.Max(), waits.Median(), raws.Median(),
      ratios.Median(), ratiosBesideWait.Median());
  // The per-stage files figure runs as part of this one, so its rows follow these.
  return FourFiles();
}

bool UpdateBench::FourFiles() {
  ImageFolder folder;
  // One image for each stage from the first to the last, each of kFourFilesPayloadBytes.
  for (int stage = kFirstStage; stage <= kLastStage; ++stage) {
    if (!folder.AddImage(stage, kFourFilesPayloadBytes, static_cast<unsigned>(stage + 1))) {
      return false;
    }
  }
  Samples ratios, ratiosFromClick;
  for (int i = 0; i < m_options.repetitions; ++i) {
    // A plain writer per file: its own pipe, its start command, its payload.
    double rawSeconds = 0;
    // A fresh paired rate for each file; each file's raw time counts its start command together
    // with its payload.
    for (int stage = kFirstStage; stage <= kLastStage; ++stage) {
      rawSeconds +=
          (kStartCommandSize + kFourFilesPayloadBytes) / PairedRawRate(kFourFilesPayloadBytes);
    }
    UpdateMoments moments;
    if (!RunUpdate(folder, moments)) return false;
    // Measured against the program's span from its first start command, so the identification
    // before it is left out; the second ratio includes it.
    ratios.Add(rawSeconds / (moments.lastByte - moments.firstStart));
    ratiosFromClick.Add(rawSeconds / (moments.lastByte - moments.click));
  }
  const std::string files = "4 files of " + MiB(kFourFilesPayloadBytes);
  m_table.Add("3 whole update",
              files + ": raw time / time from the first start command to the last byte", ratios, 1,
              2, "≥ " + Fixed(kThroughputGoal, 1));
  m_table.Add("3 whole update", files + ": raw time / time from the click", ratiosFromClick, 1, 2);
  std::printf(
      "3 whole update: %s at %.2f of plain writers (min %.2f, max %.2f; from the click %.2f)\n",
      files.c_str(), ratios.Median(), ratios.Min(), ratios.Max(), ratiosFromClick.Median());
  return true;
}

// E.g. 40 devices are gauged from device 20, and 300 devices from device 50. The parentheses keep
// the windows.h min macro from expanding.
bool UpdateBench::ServiceBench(unsigned devices, bool notify) {
  RepeatBench repeat(m_session, m_table);
  // A shorter soak is gauged from its middle on.
  return repeat.Run(devices, (std::min)(kFirstGaugedDevice, devices / 2), notify);
}

bool UpdateBench::DuringTransfer() {
  ImageFolder folder;
  if (!folder.AddImage(kFirstStage, kBigImageBytes, 64)) return false;
  // Kept for PeakMemory's goal: the image plus its header.
  m_imageBytes = kBigImageBytes + kImageHeaderSize;
  Samples p50s, p99s, cores, hostCores;
  for (int i = 0; i < m_options.bigRepetitions; ++i) {
    if (!StartProgram(folder.Path())) return false;
    TransferObserver observer(m_session.app.Handle(), m_session.dialog.Handle());
    observer.Start();
    UpdateMoments moments;
    const bool updated = TimeUpdate(m_session, folder.WireBytes(), moments);
    observer.Stop();
    m_session.app.Kill();
    if (!updated) return false;
    // Answer times only from the first start command to the last byte, the transfer itself.
    const Samples latencies = observer.LatenciesBetween(moments.firstStart, moments.lastByte);
    p50s.Add(latencies.Percentile(Samples::kMedian));
    p99s.Add(latencies.Percentile(kLatencyP99));
    cores.Add(observer.CoresBetween(moments.firstStart, moments.lastByte));
    const double host = observer.HostCoresBetween(moments.firstStart, moments.lastByte);
    // A negative host figure is left out, so the host row may have fewer samples, or none and no
    // row.
    if (host >= 0) hostCores.Add(host);
    m_peakPrivate.Add(static_cast<double>(observer.PeakPrivateBytes()));
    // Growth over the first reading, taken as soon as the observer started.
    m_privateGrowth.Add(
        static_cast<double>(observer.PeakPrivateBytes() - observer.FirstPrivateBytes()));
  }
  m_table.Add("4 responsiveness", "answer to a sent message, p50 ms (64 MiB transfer)", p50s,
              bench::kMillisecondsPerSecond, 2);
  m_table.Add("4 responsiveness", "answer to a sent message, p99 ms", p99s,
              bench::kMillisecondsPerSecond, 2, "< 50 ms");
  m_table.Add("4 responsiveness", "program's CPU during the transfer, % of a core", cores,
              kPercentPerCore, 0);
  if (!hostCores.Empty()) {
    m_table.Add("4 responsiveness",
                "whole machine's CPU during the transfer (wineserver, device, bench too), "
                "% of a core",
                hostCores, kPercentPerCore, 0);
  }
  std::printf(
      "4 responsiveness: p50 %.2f ms, p99 %.2f ms (max %.2f) while sending 64 MiB; the "
      "program used %.0f%% of a core, the whole machine %.0f%%\n",
      p50s.Median() * bench::kMillisecondsPerSecond, p99s.Median() * bench::kMillisecondsPerSecond,
      p99s.Max() * bench::kMillisecondsPerSecond, cores.Median() * kPercentPerCore,
      hostCores.Median() * kPercentPerCore);
  return true;
}

// The program runs only for the bar size and the idle reading. The paint and probe timings run
// after it is killed.
bool UpdateBench::IdleDialog() {
  SIZE barSize;
  Samples idle;
  {
    if (!StartProgram(m_session.folder.ProgramFolder())) return false;
    barSize = ProgressBarSize();
    ::Sleep(kIdleSettleMs);
    // One window: the process times advance in 10 ms ticks.
    ProcessGauge gauge(m_session.app.Handle());
    const double before = gauge.CpuSeconds();
    const double started = bench::NowSeconds();
    ::Sleep(kIdleWindowMs);
    // Fraction of a core; e.g. 0.02 processor seconds over 10 s is 0.002, shown as 0.2 %.
    idle.Add((gauge.CpuSeconds() - before) / (bench::NowSeconds() - started));
    m_session.app.Kill();
  }
  BarPaintTimer painter;
  if (!painter.Create(barSize)) return false;
  const Samples paints = painter.Time(kPaints);
  const Samples probes = TimePresenceProbes(kProbes);
  // An empty probe set fails the figure; the paint samples are not checked.
  if (probes.Empty()) return false;

  const std::string size = std::to_string(barSize.cx) + "×" + std::to_string(barSize.cy);
  m_table.Add("5 idle and paint", "one bar paint at " + size + ", ms", paints,
              bench::kMillisecondsPerSecond, 3, "< 1 ms");
  m_table.Add("5 idle and paint", "one presence probe, ms", probes, bench::kMillisecondsPerSecond,
              2);
  m_table.Add("5 idle and paint", "idle dialog CPU over 10 s, % of a core", idle, kPercentPerCore,
              2, "< 1 %");
  std::printf(
      "5 idle and paint: bar paint %.3f ms (p50, %s), presence probe %.2f ms (p50), idle "
      "dialog %.2f%% of a core\n",
      paints.Median() * bench::kMillisecondsPerSecond, size.c_str(),
      probes.Median() * bench::kMillisecondsPerSecond, idle.Median() * kPercentPerCore);
  return true;
}

void UpdateBench::PeakMemory() {
  // The goal is 2.2 times the image and its header; e.g. 64 MiB gives about 140.8 MiB plus the
  // headers' share.
  const std::string goal = "≤ " + MiB(kMemoryGoalImages * m_imageBytes);
  m_table.Add("6 memory", "peak private MiB while sending 64 MiB", m_peakPrivate,
              1 / bench::kBytesPerMiB, 1);
  m_table.Add("6 memory", "growth over the idle dialog, MiB", m_privateGrowth,
              1 / bench::kBytesPerMiB, 1, goal);
  std::printf("6 memory: peak private %.1f MiB (growth %.1f MiB) while sending a 64 MiB image\n",
              m_peakPrivate.Median() / bench::kBytesPerMiB,
              m_privateGrowth.Median() / bench::kBytesPerMiB);
  // The next program measured gathers its own.
  m_peakPrivate = Samples();
  m_privateGrowth = Samples();
}

// Each rule runs repetitions times; its counts are per MiB of the 16 MiB written.
bool UpdateBench::WaitingCost() {
  struct Rule {
    PollRule rule;
    const char* name;
  };
  const Rule kRules[] = {
      {PollRule::kWaitForCompletion, "a poll waits for the completion (the program)"},
      {PollRule::kSleepAfterMiss, "a poll that missed sleeps 1 ms (before)"},
  };
  const double mib = kWaitCostBytes / bench::kBytesPerMiB;
  std::string summary = "7 waiting cost, " + MiB(kWaitCostBytes) + ":";
  WaitCostWriter writer(m_session.device);
  for (const Rule& rule : kRules) {
    Samples rates, pending, fullWaits, projected;
    for (int i = 0; i < m_options.repetitions; ++i) {
      WaitCost cost;
      if (!writer.Send(kWaitCostBytes, rule.rule, cost)) return false;
      rates.Add(kWaitCostBytes / cost.seconds);
      pending.Add(cost.pendingPolls / mib);
      fullWaits.Add(cost.fullWaits / mib);
      // Adds 15.6 ms for each full wait the writer made; e.g. 16 MiB in 0.1 s with 100 full waits
      // projects to 16 / (0.1 + 1.56) ≈ 9.64 MiB/s.
      projected.Add(kWaitCostBytes / (cost.seconds + cost.fullWaits * kStockTimerTickSeconds));
    }
    const std::string name = rule.name;
    const bool program = rule.rule == PollRule::kWaitForCompletion;
    m_table.Add("7 waiting cost", name + ": MiB/s", rates, 1 / bench::kBytesPerMiB, 1);
    m_table.Add("7 waiting cost", name + ": polls that found the write pending, per MiB", pending,
                1, 1);
    m_table.Add("7 waiting cost", name + ": full 1 ms waits per MiB", fullWaits, 1, 1,
                program ? "0" : "");
    m_table.Add("7 waiting cost",
                name + ": projected on a stock Windows timer (+15.6 ms per full wait), MiB/s",
                projected, 1 / bench::kBytesPerMiB, 2);
    summary += " " + name + ": " + Fixed(rates.Median() / bench::kBytesPerMiB, 1) + " MiB/s, " +
               Fixed(fullWaits.Median(), 1) + " full waits per MiB, " +
               Fixed(projected.Median() / bench::kBytesPerMiB, 2) + " MiB/s projected;";
  }
  std::printf("%s\n", summary.c_str());
  return true;
}

// Two windows per start: one with the observer sending messages, for answer times, then one
// without it, for processor time.
bool UpdateBench::LargeTextTable() {
  const std::string table = LargeTable();
  if (table.empty() || !m_session.folder.WriteLangIni(table)) return false;
  Samples p99s, cores;
  bool measured = true;
  // The loop stops at the first failed start, but the sample table is still written back before
  // the function returns.
  for (int i = 0; i < m_options.bigRepetitions && measured; ++i) {
    if (!StartProgram(m_session.folder.ProgramFolder())) {
      measured = false;
      break;
    }
    ::Sleep(kIdleSettleMs);
    TransferObserver observer(m_session.app.Handle(), m_session.dialog.Handle());
    observer.Start();
    const double from = bench::NowSeconds();
    ::Sleep(kIdleWindowMs);
    const double to = bench::NowSeconds();
    observer.Stop();
    p99s.Add(observer.LatenciesBetween(from, to).Percentile(kLatencyP99));
    // Without the observer's messages, which would wake the dialog.
    ProcessGauge gauge(m_session.app.Handle());
    const double before = gauge.CpuSeconds();
    const double started = bench::NowSeconds();
    ::Sleep(kIdleWindowMs);
    cores.Add((gauge.CpuSeconds() - before) / (bench::NowSeconds() - started));
    m_session.app.Kill();
  }
  // The other figures read the sample table.
  if (!m_session.folder.AddSampleLangIni() || !measured) return false;
  // Size in decimal megabytes; e.g. 5,000,123 bytes shows as 5.0 MB.
  const std::string size = Fixed(static_cast<double>(table.size()) / 1e6, 1) + " MB";
  m_table.Add("8 large text table",
              "answer to a sent message, p99 ms (idle dialog, " + size +
                  " UTF-8 lang.ini of comment lines)",
              p99s, bench::kMillisecondsPerSecond, 2, "< " + Fixed(kAnswerGoalMs, 0) + " ms");
  m_table.Add("8 large text table", "idle dialog CPU over 10 s, % of a core", cores,
              kPercentPerCore, 2, "< 1 %");
  std::printf("8 large text table (%s): answer p99 %.2f ms, idle dialog %.2f%% of a core\n",
              size.c_str(), p99s.Median() * bench::kMillisecondsPerSecond,
              cores.Median() * kPercentPerCore);
  return true;
}

// First times hashing the image from its file and from memory on this thread. It then pairs
// program runs without and with a checksum list, so the list's added time and the dialog's longest
// wait can be set against the send time.
bool UpdateBench::ChecksumCost() {
  ImageFolder folder;
  if (!folder.AddImage(kFirstStage, kBigImageBytes, kChecksumImageSeed)) return false;
  const char* name = kUpdateStages[kFirstStage].fileName;
  const std::string image = UpdateFilePath(folder.Path(), name);
  const std::string list = UpdateFilePath(folder.Path(), kChecksumListName);
  const Sha256 sha256;
  Samples fileHash, blockHash, blockCpu;
  std::string hex;
  // Read once, outside the loop, so the in-memory hash excludes the file read.
  const std::vector<unsigned char> bytes = ReadBytes(image);
  for (int i = 0; i < m_options.repetitions; ++i) {
    double start = bench::NowSeconds();
    if (!sha256.OfFile(image.c_str(), hex)) return false;
    fileHash.Add(bench::NowSeconds() - start);
    std::string blockHex;
    start = bench::NowSeconds();
    const double cpuStart = ThreadCpuSeconds();
    // The in-memory digest must match the file's, or the figure fails.
    if (!sha256.OfBytes(bytes.data(), bytes.size(), blockHex) || blockHex != hex) return false;
    blockCpu.Add(ThreadCpuSeconds() - cpuStart);
    blockHash.Add(bench::NowSeconds() - start);
  }
  // One list line: the digest, two spaces and the file name.
  const std::string listText = hex + "  " + name + "\n";
  // Runs without and with the list in turn, so that both see the same load.
  Samples sends, hashShares, untilStartPlain, untilStartChecked, addedShares, longestWaits;
  // Both runs watched alike, so that the watcher's own load does not count
  // as the list's; the check runs between the click and the identification
  // request: how long the dialog keeps a message waiting meanwhile.
  Samples plainWaits;
  for (int i = 0; i < m_options.bigRepetitions; ++i) {
    UpdateMoments plain, checked;
    ::DeleteFileA(list.c_str());
    if (!RunWatchedUpdate(folder, plain, plainWaits)) return false;
    if (!WriteText(list, listText) || !RunWatchedUpdate(folder, checked, longestWaits)) {
      return false;
    }
    const double send = plain.lastByte - plain.firstStart;
    sends.Add(send);
    // E.g. a 0.2 s hash against a 0.8 s send is 0.250.
    hashShares.Add(fileHash.Median() / send);
    untilStartPlain.Add(plain.firstStart - plain.click);
    untilStartChecked.Add(checked.firstStart - checked.click);
    // The difference of the two click-to-last-byte spans over the plain send; e.g. 1.10 s with the
    // list, 1.02 s without and a 0.80 s send give 0.100.
    addedShares.Add(((checked.lastByte - checked.click) - (plain.lastByte - plain.click)) / send);
  }
  ::DeleteFileA(list.c_str());
  const std::string goal = "< " + Fixed(kChecksumCostGoal, 2);
  const char* figure = "c checksum list";
  m_table.Add(figure,
              "SHA-256 of the 64 MiB image file, read and hashed (the check before the "
              "identification), ms",
              fileHash, bench::kMillisecondsPerSecond, 0);
  m_table.Add(figure, "SHA-256 of the 64 MiB image in memory (the stage's own hash), ms", blockHash,
              bench::kMillisecondsPerSecond, 0);
  // Processor time, which other work on a shared machine stretches less than
  // wall time: set against an idle machine's send time (figure 2).
  m_table.Add(figure,
              "SHA-256 of the 64 MiB image in memory, processor time of the hashing thread, ms",
              blockCpu, bench::kMillisecondsPerSecond, 0);
  m_table.Add(figure, "64 MiB image, first start command to the last byte, s", sends, 1, 2);
  m_table.Add(figure, "the file's hash / the image's send time", hashShares, 1, 3, goal);
  m_table.Add(figure, "click to the first start command without a list, ms", untilStartPlain,
              bench::kMillisecondsPerSecond, 0);
  m_table.Add(figure, "click to the first start command with a list, ms", untilStartChecked,
              bench::kMillisecondsPerSecond, 0);
  m_table.Add(figure, "click to the last byte, with the list less without, / the send time",
              addedShares, 1, 3, goal);
  if (!plainWaits.Empty()) {
    m_table.Add(figure,
                "without a list, the longest answer to a sent message from the click to the "
                "identification request, ms",
                plainWaits, bench::kMillisecondsPerSecond, 0);
  }
  if (!longestWaits.Empty()) {
    m_table.Add(figure,
                "with the list, the longest answer to a sent message from the click to the "
                "identification request, ms",
                longestWaits, bench::kMillisecondsPerSecond, 0, "< 50 ms");
  }
  // -1 is printed when no answer fell between the click and the request in any checked run.
  std::printf(
      "c checksum list: hash of 64 MiB %.0f ms (in memory %.0f ms); %.3f of the send "
      "time; whole run with the list %.3f longer; longest answer during the check %.0f ms\n",
      fileHash.Median() * bench::kMillisecondsPerSecond,
      blockHash.Median() * bench::kMillisecondsPerSecond, hashShares.Median(), addedShares.Median(),
      longestWaits.Empty() ? -1.0 : longestWaits.Median() * bench::kMillisecondsPerSecond);
  return true;
}
