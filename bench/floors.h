// The floor of a module's row: one pass over the module's buffers that reads
// every input and writes every output once, plus the library calls the module
// cannot avoid per sample on that path, with the same arguments. It is written
// as the modules are (a plain sample loop, the same compiler flags), so that a
// module's ratio to it is what its own arithmetic and control cost.
#pragma once

#include <cstdint>
#include <vector>

namespace vorla::bench {

// Buffers of one block for a floor kernel.
struct FloorBuffers {
    FloorBuffers(int32_t input_count, int32_t block);
    std::vector<std::vector<float>> inputs;
    std::vector<float> output;
};

// out[i] = the sum of every input's sample i. Inputs: 1 to 8.
void BufferPass(FloorBuffers& buffers);
// The buffer pass times sin(arguments[i]).
void BufferPassSine(FloorBuffers& buffers, const double* arguments);
// out[i] = log10(input[i] * factor) of the single input, in double precision.
void BufferPassLog10(FloorBuffers& buffers, double factor);

}  // namespace vorla::bench
