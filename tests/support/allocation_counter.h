// Counts the program's allocations: allocation_counter.cpp replaces the global
// operator new, and the module libraries a test loads allocate through it too.
// A test program that uses this compiles allocation_counter.cpp in.
#pragma once

namespace vorla::test {

void StartCountingAllocations();
// Stops counting; answers the allocations made since the start.
long StopCountingAllocations();

}  // namespace vorla::test
