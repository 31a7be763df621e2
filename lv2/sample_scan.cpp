#include "sample_scan.h"

#include "sample_scan_wide.h"

namespace vorla::lv2 {

bool AllSamplesHaveBits(const float* samples, int32_t count, uint32_t bits)
{
    // Chunks of 64 with one test each, so that a change is found early.
    constexpr int32_t kChunk = 64;
    int32_t i = 0;
    for (; i + kChunk <= count; i += kChunk)
        if (!RunHasBits(samples + i, kChunk, bits)) return false;
    return RunHasBits(samples + i, count - i, bits);
}

std::vector<SampleScanForm> SampleScanForms()
{
    std::vector<SampleScanForm> forms = {{"portable", AllSamplesHaveBits}};
#ifdef VORLA_LV2_WIDE_SCAN
    // Asks the processor, and whether the operating system saves the wide
    // registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") != 0) forms.push_back({"avx2", AllSamplesHaveBitsAvx2});
    if (__builtin_cpu_supports("avx512f") != 0) forms.push_back({"avx512", AllSamplesHaveBitsAvx512});
#endif
    return forms;
}

SampleScan ChooseSampleScan() { return SampleScanForms().back().scan; }

}  // namespace vorla::lv2
