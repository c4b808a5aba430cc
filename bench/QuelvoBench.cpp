// QuelvoBench.exe: the update's speed against the pipe's own limit.
//
//   QuelvoBench.exe [--reps N] [--big-reps N] [--out results.md]
//                   [--only FIGURES] [--program Quelvo.exe] [--before Quelvo.exe]
//                   [--devices N]
//
// Prints one summary line per figure and writes the table. Runs from
// build/bin, beside Quelvo.exe and the stand-ins; needs a display.
// --only runs some figures (digits, "24": figures 2 and 4; 6 comes with 4;
// "c" the checksum list's cost); --program measures another build of the
// program; --before measures an earlier build first, in the same run, for
// the figures a change is meant to move (2, 3, 4 with 6, 9, c), its rows marked
// "before" and the program's "after"; --devices sets the service bench's
// devices in one process (300). Figure 9 is measured with and without the
// device-change notification.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/MachineInfo.h"
#include "bench/RawPipeWriter.h"
#include "bench/UpdateBench.h"
#include "bench/WaitCostWriter.h"

namespace {
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr char kUsage[] =
    "usage: QuelvoBench [--reps N] [--big-reps N] [--out results.md] [--only FIGURES]\n"
    "                   [--program Quelvo.exe] [--before Quelvo.exe] [--devices N]\n";
constexpr char kAllFigures[] = "12345789c";

bool ParseOptions(int argc, char** argv, BenchOptions& options, std::string& figures) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--reps") == 0 && hasValue) {
      options.repetitions = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--big-reps") == 0 && hasValue) {
      options.bigRepetitions = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
      options.outputPath = argv[++i];
    } else if (std::strcmp(argv[i], "--only") == 0 && hasValue) {
      figures = argv[++i];
    } else if (std::strcmp(argv[i], "--program") == 0 && hasValue) {
      options.program = argv[++i];
    } else if (std::strcmp(argv[i], "--before") == 0 && hasValue) {
      options.before = argv[++i];
    } else if (std::strcmp(argv[i], "--devices") == 0 && hasValue) {
      options.devices = static_cast<unsigned>(std::atoi(argv[++i]));
    } else {
      return false;
    }
  }
  return options.repetitions > 0 && options.bigRepetitions > 0 && options.devices > 0;
}

bool Wanted(const std::string& figures, char figure) {
  return figures.find(figure) != std::string::npos;
}

int Fail(const char* figure) {
  std::fprintf(stderr, "bench failed at: %s\n", figure);
  return kExitFailed;
}

// A failed figure keeps the rows measured before it, for a long run.
int WritePartial(const ResultTable& table, const std::string& path) {
  if (!path.empty()) table.Write(path);
  return kExitFailed;
}

// The figures a change to the program is meant to move, measured for each
// program compared; false, said, when one fails. `notified`: figure 9 also
// with the device-change notification (an earlier program may not listen
// for it).
bool ComparedFigures(UpdateBench& bench, const std::string& figures, unsigned devices,
                     bool notified) {
  const char* failed = nullptr;
  if (Wanted(figures, '2') && !bench.SenderThroughput()) failed = "2 sender";
  std::fflush(stdout);
  if (!failed && Wanted(figures, '3') && !bench.WholeUpdate()) failed = "3 whole update";
  std::fflush(stdout);
  if (!failed && Wanted(figures, '4')) {
    if (bench.DuringTransfer()) {
      bench.PeakMemory();
    } else {
      failed = "4 responsiveness";
    }
  }
  std::fflush(stdout);
  if (!failed && Wanted(figures, 'c') && !bench.ChecksumCost()) failed = "c checksum list";
  std::fflush(stdout);
  if (!failed && Wanted(figures, '9') &&
      (!bench.ServiceBench(devices, false) || (notified && !bench.ServiceBench(devices, true)))) {
    failed = "9 service bench";
  }
  std::fflush(stdout);
  if (failed) Fail(failed);
  return !failed;
}
}  // namespace

int main(int argc, char** argv) {
  // Started again by the raw limit's figure, to write from a process of its own.
  if (argc > 1 && std::strcmp(argv[1], RawPipeWriter::kChildSwitch) == 0) {
    return RawPipeWriter::RunChild(argc - 2, argv + 2) ? 0 : kExitFailed;
  }

  if (argc > 1 && std::strcmp(argv[1], WaitCostWriter::kChildSwitch) == 0) {
    return WaitCostWriter::RunChild(argc - 2, argv + 2) ? 0 : kExitFailed;
  }
  BenchOptions options;
  std::string figures = kAllFigures;
  if (!ParseOptions(argc, argv, options, figures)) {
    std::fprintf(stderr, "%s", kUsage);
    return kExitUsage;
  }
  ResultTable table;
  table.SetMachine(DescribeMachine());
  std::printf("machine: %s\n", DescribeMachine().c_str());
  std::fflush(stdout);

  UpdateBench bench(options, table);
  if (!bench.Prepare()) return Fail("start of the device or the program");
  // The raw limit is measured in any case: the others are compared to it.
  if (!bench.RawLimit()) return Fail("1 raw limit");
  std::fflush(stdout);
  if (!options.before.empty()) {
    table.SetVariant("before");
    if (!bench.UseProgram(options.before)) return Fail("copy of the earlier program");
    if (!ComparedFigures(bench, figures, options.devices, false)) {
      return WritePartial(table, options.outputPath);
    }
    table.SetVariant("after");
    if (!bench.UseProgram(std::string())) return Fail("copy of the program");
  }
  if (!ComparedFigures(bench, figures, options.devices, true)) {
    return WritePartial(table, options.outputPath);
  }
  table.SetVariant(std::string());
  if (Wanted(figures, '5') && !bench.IdleDialog()) return Fail("5 idle and paint");
  std::fflush(stdout);
  if (Wanted(figures, '7') && !bench.WaitingCost()) return Fail("7 waiting cost");
  std::fflush(stdout);
  if (Wanted(figures, '8') && !bench.LargeTextTable()) return Fail("8 large text table");
  std::fflush(stdout);

  if (!options.outputPath.empty() && !table.Write(options.outputPath)) {
    std::fprintf(stderr, "cannot write %s\n", options.outputPath.c_str());
    return kExitFailed;
  }
  return 0;
}
