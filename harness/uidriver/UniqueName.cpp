/*
 * Builds a name from the prefix, our process id, the tick count in milliseconds and a counter
 * shared by all calls in this process, so two calls within the same millisecond still differ.
 */
#include "harness/uidriver/UniqueName.h"

#include <windows.h>

#include <atomic>

namespace uidriver {

std::string UniqueName(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  return prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(::GetTickCount64()) + "-" + std::to_string(counter++);
}

}  // namespace uidriver
