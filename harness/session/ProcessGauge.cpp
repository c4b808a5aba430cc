/*
 * Reads another process's handle count, private bytes, thread count and processor time through its
 * handle. Each reading is a separate query, so the readings in one ProcessHoldings are not taken
 * at a single instant. Each reading falls back to 0, or -1 for processor time, when the system
 * will not answer. Handles and private bytes each have a second source for where the first one
 * reads 0.
 */
#include "harness/session/ProcessGauge.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <vector>

#include "base/UniqueResource.h"

namespace {
// A fixed 1 MiB buffer; a process list larger than this makes the query fail, and the handle count
// then reads 0.
constexpr ULONG kProcessListBytes = 1024 * 1024;
// FILETIME counts 100-nanosecond units, so ten million of them make a second.
constexpr double kFileTimeUnitsPerSecond = 1e7;

// The handle count from the system's process list, which Wine keeps even
// where GetProcessHandleCount answers 0 for another process.
DWORD ListedHandleCount(DWORD processId) {
  std::vector<unsigned char> list(kProcessListBytes);
  ULONG length = 0;
  if (!NT_SUCCESS(::NtQuerySystemInformation(SystemProcessInformation, list.data(),
                                             static_cast<ULONG>(list.size()), &length))) {
    return 0;
  }
  // Entries are chained by NextEntryOffset, which counts from the current entry, so the offsets
  // add up as the walk goes on.
  for (size_t offset = 0;;) {
    const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(list.data() + offset);
    // The list keeps the process id in a handle-typed field, hence the casts before comparing.
    if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->UniqueProcessId)) == processId) {
      return entry->HandleCount;
    }
    // An offset of 0 marks the last entry: a process not in the list reads as 0 handles.
    if (entry->NextEntryOffset == 0) return 0;
    offset += entry->NextEntryOffset;
  }
}

bool ReadMemoryCounters(HANDLE process, PROCESS_MEMORY_COUNTERS_EX& counters) {
  counters = {};
  // cb names the larger EX structure, which asks the call to fill PrivateUsage as well.
  counters.cb = sizeof counters;
  return ::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof counters) != FALSE;
}

double Seconds(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  // For example, 25,000,000 units give 2.5 seconds.
  return static_cast<double>(value.QuadPart) / kFileTimeUnitsPerSecond;
}
}  // namespace

ProcessHoldings ProcessGauge::Holdings() const {
  ProcessHoldings holdings;
  holdings.handles = Handles();
  holdings.privateBytes = PrivateBytes();
  holdings.threads = Threads();
  return holdings;
}

DWORD ProcessGauge::Handles() const {
  DWORD handles = 0;
  // A count of 0 is taken as unreadable rather than true, and the system's process list is asked
  // instead.
  if (::GetProcessHandleCount(m_process, &handles) && handles != 0) return handles;
  return ListedHandleCount(::GetProcessId(m_process));
}

SIZE_T ProcessGauge::PrivateBytes() const {
  PROCESS_MEMORY_COUNTERS_EX counters;
  if (!ReadMemoryCounters(m_process, counters)) return 0;
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

SIZE_T ProcessGauge::PeakPrivateBytes() const {
  PROCESS_MEMORY_COUNTERS_EX counters;
  return ReadMemoryCounters(m_process, counters) ? counters.PeakPagefileUsage : 0;
}

DWORD ProcessGauge::Threads() const {
  const DWORD processId = ::GetProcessId(m_process);
  // A thread snapshot covers every process in the system, so the loop counts only the threads
  // whose owner is this process.
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  DWORD count = 0;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == processId) ++count;
  }
  return count;
}

double ProcessGauge::CpuSeconds() const {
  FILETIME created, exited, kernel, user;
  // Creation and exit times are read only because the call requires them.
  if (!::GetProcessTimes(m_process, &created, &exited, &kernel, &user)) return -1;
  return Seconds(kernel) + Seconds(user);
}
