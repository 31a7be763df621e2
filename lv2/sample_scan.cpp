#include "sample_scan.h"

#include <bit>

#include "sample_scan_wide.h"

namespace vorla::lv2 {

bool AllSamplesHaveBits(const float* samples, int32_t count, uint32_t bits)
{
    // Chunks of 64 with one test each: the inner loop has no branch, so the
    // compiler makes it vector code, and a change is still found early.
    constexpr int32_t kChunk = 64;
    int32_t i = 0;
    for (; i + kChunk <= count; i += kChunk) {
        uint32_t differ = 0;
        for (int32_t k = i; k < i + kChunk; ++k) differ |= std::bit_cast<uint32_t>(samples[k]) ^ bits;
        if (differ != 0) return false;
    }
    uint32_t differ = 0;
    for (; i < count; ++i) differ |= std::bit_cast<uint32_t>(samples[i]) ^ bits;
    return differ == 0;
}

SampleScan ChooseSampleScan()
{
#ifdef VORLA_LV2_WIDE_SCAN
    // Asks the processor, and whether the operating system saves the wide
    // registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") != 0) return AllSamplesHaveBitsAvx512;
    if (__builtin_cpu_supports("avx2") != 0) return AllSamplesHaveBitsAvx2;
#endif
    return AllSamplesHaveBits;
}

}  // namespace vorla::lv2
