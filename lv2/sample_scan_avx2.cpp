// The sample scan with 256-bit loads; this file is built for AVX2.
#include <immintrin.h>

#include "sample_scan.h"
#include "sample_scan_wide.h"

namespace vorla::lv2 {

namespace {

constexpr int32_t kLanes = 8;  // samples of one load

// Whether the kLanes samples at `at` differ from `pattern` anywhere.
bool Differs(const float* at, __m256i pattern)
{
    const __m256i differ = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), pattern);
    return _mm256_testz_si256(differ, differ) == 0;
}

}  // namespace

bool AllSamplesHaveBitsAvx2(const float* samples, int32_t count, uint32_t bits)
{
    if (count < kLanes) return AllSamplesHaveBits(samples, count, bits);
    const __m256i pattern = _mm256_set1_epi32(static_cast<int>(bits));
    // The first load's worth, then on from an aligned address: a load that
    // straddles two cache lines costs two.
    if (Differs(samples, pattern)) return false;
    int32_t i = SamplesToAlignment(samples, kLanes);

    // Eight loads folded into one test.
    const auto load = [&](int32_t at) {
        return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + at)), pattern);
    };
    for (; i + 8 * kLanes <= count; i += 8 * kLanes) {
        const __m256i a = _mm256_or_si256(load(i), load(i + 4 * kLanes));
        const __m256i b = _mm256_or_si256(load(i + kLanes), load(i + 5 * kLanes));
        const __m256i c = _mm256_or_si256(load(i + 2 * kLanes), load(i + 6 * kLanes));
        const __m256i d = _mm256_or_si256(load(i + 3 * kLanes), load(i + 7 * kLanes));
        const __m256i all = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        if (_mm256_testz_si256(all, all) == 0) return false;
    }
    for (; i + kLanes <= count; i += kLanes)
        if (Differs(samples + i, pattern)) return false;
    // The last load's worth, over samples already seen where it overlaps.
    return i == count || !Differs(samples + count - kLanes, pattern);
}

}  // namespace vorla::lv2
