#pragma once
// The figures of the benchmark, in the order they are reported. Every run of
// the program is a start of one session's private copy of Quelvo.exe beside
// the session's emulated device in this process; each figure prints its
// summary line and adds its rows.
#include <windows.h>

#include <string>

#include "bench/RawPipeWriter.h"
#include "bench/ResultTable.h"
#include "bench/Samples.h"
#include "harness/session/UpdateSession.h"

class ImageFolder;
struct UpdateMoments;

struct BenchOptions {
  int repetitions = 5;     // of every short measurement
  int bigRepetitions = 3;  // of runs with the 64 MiB image
  std::string outputPath;  // the Markdown table; empty: none
  std::string program;     // another Quelvo.exe to measure; empty: build/bin's
  // An earlier Quelvo.exe: figures 2, 3, 4 and 9 are measured with it first,
  // its rows marked "before", then with the program, marked "after".
  std::string before;
  unsigned devices = 300;  // of the service bench, figure 9
};

class UpdateBench {
 public:
  UpdateBench(const BenchOptions& options, ResultTable& table);

  // The device listens, the program copy is ready and has shown its dialog once.
  bool Prepare();
  // The program copy the figures run from now on: `program`, or the one
  // Prepare took when empty.
  bool UseProgram(const std::string& program);

  bool RawLimit();          // 1
  bool SenderThroughput();  // 2
  bool WholeUpdate();       // 3
  bool DuringTransfer();    // 4, and the samples of 6
  bool IdleDialog();        // 5
  void PeakMemory();        // 6
  bool WaitingCost();       // 7
  bool LargeTextTable();    // 8
  // 9; `notify`: each attach is told of as Windows does.
  bool ServiceBench(unsigned devices, bool notify);
  bool ChecksumCost();  // c

 private:
  // The raw limit for the same payload, measured again right before a run,
  // so that a ratio compares two figures taken under the same load of the
  // machine.
  double PairedRawRate(DWORD payloadBytes);
  // Four files of 3 MiB against plain writers, in figure 3.
  bool FourFiles();
  // Starts the program on `folder`: the dialog is up and says the device is
  // attached. The program started before ends first.
  bool StartProgram(const std::string& folder);
  // Starts the program on `folder` and times one update of all its files.
  bool RunUpdate(const ImageFolder& folder, UpdateMoments& moments);
  // The same while another thread sends the dialog a message every few
  // milliseconds: `longestWait` gets the longest answer from the click to
  // the identification request, when one was sent then.
  bool RunWatchedUpdate(const ImageFolder& folder, UpdateMoments& moments, Samples& longestWait);
  // The client size of the dialog's progress bar.
  SIZE ProgressBarSize() const;

  BenchOptions m_options;
  ResultTable& m_table;
  UpdateSession m_session;
  // The fastest plain writer of figure 1, the limit every ratio is to.
  RawStyle m_rawStyle = RawStyle::kBlockOnHandle;
  double m_rawBytesPerSecond = 0;
  // Figure 6, gathered during the runs of figure 4.
  Samples m_peakPrivate;
  Samples m_privateGrowth;
  double m_imageBytes = 0;
};
