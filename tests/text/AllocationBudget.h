#pragma once
// A ceiling on what the program's allocations may take while one is in
// force: the heap bytes asked for through operator new are counted, and the
// allocation that would pass the ceiling throws std::bad_alloc. Work that
// grows with the square of its input thus fails at once instead of running
// for minutes, without any assumption on the machine's speed.
//
// One at a time; the program's operator new and delete are replaced for it
// (AllocationBudget.cpp), and count nothing while none is in force.
#include <cstddef>

class AllocationBudget {
 public:
  explicit AllocationBudget(std::size_t ceilingBytes);
  ~AllocationBudget();
  AllocationBudget(const AllocationBudget&) = delete;
  AllocationBudget& operator=(const AllocationBudget&) = delete;
};
