// Counts the program's allocations: allocation_counter.cpp replaces the global
// operator new and delete, and the module libraries a program loads allocate
// through them too where they share the program's C++ runtime (natively; a
// Windows DLL carries its own). A test or benchmark program that uses this
// links the vorla_allocation_counter object library.
//
// Threading: the counts are atomic; start and stop from one thread.
#pragma once

#include <cstddef>

namespace vorla::test {

// What was allocated between a start and a stop.
struct AllocationCount {
    long allocations = 0;   // calls of operator new
    std::size_t bytes = 0;  // bytes those calls asked for
};

// Starts counting from zero.
void StartCountingAllocations();
// Stops counting; answers what was allocated since the start.
AllocationCount StopCountingAllocations();

// Allocations made through operator new and not yet deleted since the program
// started, counted whether or not counting is on.
long LiveAllocations();

}  // namespace vorla::test
