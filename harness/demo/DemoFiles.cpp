// Makes the demo folder of the run command: one update file per stage (see
// harness/session/DemoImages.h), and beside it what the device must receive
// when the program sends them all: the identification request, then each
// file as it lies on the disk, in stage order.
//
//   DemoFiles.exe <folder> <expected capture file>
#include <cstdio>
#include <string>

#include "harness/session/DemoImages.h"
#include "harness/session/WireReference.h"
#include "harness/support/TestFiles.h"

namespace {
constexpr int kArguments = 3;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

Bytes ExpectedCapture(const std::string& folder) {
  Bytes expected = wire::Request();
  for (const UpdateStage& stage : kUpdateStages) {
    const Bytes wire = wire::OnTheWire(ReadBytes(folder + "\\" + stage.fileName));
    expected.insert(expected.end(), wire.begin(), wire.end());
  }
  return expected;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != kArguments) {
    std::fprintf(stderr, "usage: DemoFiles <folder> <expected capture file>\n");
    return kExitUsage;
  }
  const std::string folder = argv[1];
  if (!WriteDemoImages(folder)) {
    std::fprintf(stderr, "cannot write the update files into %s\n", folder.c_str());
    return kExitFailed;
  }
  if (!WriteBytes(argv[2], ExpectedCapture(folder))) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return kExitFailed;
  }
  return 0;
}
