// The program's operator new counts bytes while counting is on; the module
// libraries allocate through it too (the program exports it).
#pragma once

#include <cstddef>

namespace vorla::bench {

void StartCountingBytes();
// Stops counting; answers the bytes allocated since the start.
std::size_t StopCountingBytes();

}  // namespace vorla::bench
