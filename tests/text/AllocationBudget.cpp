#include "tests/text/AllocationBudget.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_inForce{false};
std::atomic<std::size_t> g_asked{0};
std::atomic<std::size_t> g_ceiling{0};

// Counts `size` against the budget in force; false once it is passed.
bool Admit(std::size_t size) {
  if (!g_inForce.load(std::memory_order_relaxed)) return true;
  const std::size_t asked = g_asked.fetch_add(size) + size;
  return asked <= g_ceiling.load(std::memory_order_relaxed);
}
}  // namespace

AllocationBudget::AllocationBudget(std::size_t ceilingBytes) {
  g_asked.store(0);
  g_ceiling.store(ceilingBytes);
  g_inForce.store(true);
}

AllocationBudget::~AllocationBudget() { g_inForce.store(false); }

// The program's own: every other form of new and delete the library gives
// is made of these two.
void* operator new(std::size_t size) {
  if (!Admit(size)) throw std::bad_alloc();
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }
