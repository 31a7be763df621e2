// The wide forms of the sample scan (sample_scan.h), each in a source file
// built for its instruction set. Call one only where the processor has that
// set; ChooseSampleScan does the asking.
#pragma once

#include <cstdint>

namespace vorla::lv2 {

bool AllSamplesHaveBitsAvx2(const float* samples, int32_t count, uint32_t bits);
bool AllSamplesHaveBitsAvx512(const float* samples, int32_t count, uint32_t bits);

}  // namespace vorla::lv2
