// Whether a run of samples all carry one bit pattern: the check the plug-in
// makes on every signal port of every run to learn that an input at rest has
// stayed at rest. It reads each port once, so it is written for the widest
// loads the processor has, chosen once when a plug-in is created.
//
// Threading: the functions are pure; ChooseSampleScan may be called from any
// thread and the function it answers from the run path (no lock, no allocation).
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace vorla::lv2 {

// Whether samples[0, count) all have the bits `bits` (count >= 0; any alignment).
using SampleScan = bool (*)(const float* samples, int32_t count, uint32_t bits);

// A short run in one branch-free pass, which the compiler makes vector code
// (the building block of the portable form; the status scan's chunks too).
inline bool RunHasBits(const float* samples, int32_t count, uint32_t bits)
{
    uint32_t differ = 0;
    for (int32_t k = 0; k < count; ++k) differ |= std::bit_cast<uint32_t>(samples[k]) ^ bits;
    return differ == 0;
}

// The portable form.
bool AllSamplesHaveBits(const float* samples, int32_t count, uint32_t bits);

// The wide forms' start: how many samples from `samples` the next address
// aligned to `lanes` samples is (at least 1, at most `lanes`; `lanes` when the
// address is not even aligned to one sample, and the loads stay unaligned).
inline int32_t SamplesToAlignment(const float* samples, int32_t lanes)
{
    const uintptr_t bytes = static_cast<uintptr_t>(lanes) * sizeof(float);
    const uintptr_t past = reinterpret_cast<uintptr_t>(samples) % bytes;
    if (past % sizeof(float) != 0) return lanes;
    return static_cast<int32_t>((bytes - past) / sizeof(float));
}

// A form of the scan and its name.
struct SampleScanForm {
    const char* name;
    SampleScan scan;
};

// Every form this processor runs, narrowest first: the portable one, then the
// wide ones that were built and that the processor and the operating system
// support. Allocates.
std::vector<SampleScanForm> SampleScanForms();

// The fastest form this processor runs: the last of SampleScanForms().
SampleScan ChooseSampleScan();

}  // namespace vorla::lv2
