/*
 * Builds the floor kernels. Each public pass hands a per-sample lambda to PassOf, which picks the
 * Pass instantiation for the buffers' input count. Pass sums the inputs at each sample and stores
 * the lambda's result for that sum. Input buffers start at 0.25, so the sums and logarithms see
 * ordinary finite values.
 */
#include "floors.h"

#include <cmath>

namespace vorla::bench {

FloorBuffers::FloorBuffers(int32_t input_count, int32_t block)
    : inputs(static_cast<size_t>(input_count), std::vector<float>(static_cast<size_t>(block), 0.25f)),
      output(static_cast<size_t>(block), 0.0f)
{}

namespace {

// The input count is a template argument so that the loop over the inputs
// unrolls, as a module's fixed set of pins would.
template <int kInputs, class Extra>
void Pass(FloorBuffers& buffers, Extra extra)
{
    const float* in[kInputs];
    for (int k = 0; k < kInputs; ++k) in[k] = buffers.inputs[static_cast<size_t>(k)].data();
    float* out = buffers.output.data();
    const auto n = static_cast<int32_t>(buffers.output.size());
    for (int32_t i = 0; i < n; ++i) {
        float sum = in[0][i];
        for (int k = 1; k < kInputs; ++k) sum += in[k][i];
        out[i] = extra(sum, i);
    }
}

template <class Extra>
void PassOf(FloorBuffers& buffers, Extra extra)
{
    switch (buffers.inputs.size()) {
    case 1:
        Pass<1>(buffers, extra);
        break;
    case 2:
        Pass<2>(buffers, extra);
        break;
    case 3:
        Pass<3>(buffers, extra);
        break;
    case 4:
        Pass<4>(buffers, extra);
        break;
    case 5:
        Pass<5>(buffers, extra);
        break;
    case 6:
        Pass<6>(buffers, extra);
        break;
    case 7:
        Pass<7>(buffers, extra);
        break;
    default:
        // Counts above 7 take Pass<8>, which sums only the first eight input vectors.
        Pass<8>(buffers, extra);
        break;
    }
}

}  // namespace

void BufferPass(FloorBuffers& buffers)
{
    PassOf(buffers, [](float sum, int32_t) { return sum; });
}

void BufferPassSine(FloorBuffers& buffers, const double* arguments)
{
    PassOf(buffers, [arguments](float sum, int32_t i) { return static_cast<float>(sum * std::sin(arguments[i])); });
}

void BufferPassLog10(FloorBuffers& buffers, double factor)
{
    // With a single input, x is that input's sample, widened to double before the multiply. With
    // inputs of 0.25 and a factor of 10, each output is log10(2.5).
    PassOf(buffers,
           [factor](float x, int32_t) { return static_cast<float>(std::log10(static_cast<double>(x) * factor)); });
}

}  // namespace vorla::bench
