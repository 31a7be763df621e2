// The sample scan with 512-bit loads; this file is built for AVX-512F.
#include <immintrin.h>

#include "sample_scan.h"
#include "sample_scan_wide.h"

namespace vorla::lv2 {

namespace {

constexpr int32_t kLanes = 16;  // samples of one load: one cache line

// Whether the kLanes samples at `at` differ from `pattern` anywhere.
bool Differs(const float* at, __m512i pattern)
{
    const __m512i differ = _mm512_xor_si512(_mm512_loadu_si512(at), pattern);
    return _mm512_test_epi32_mask(differ, differ) != 0;
}

}  // namespace

bool AllSamplesHaveBitsAvx512(const float* samples, int32_t count, uint32_t bits)
{
    if (count < kLanes) return AllSamplesHaveBits(samples, count, bits);
    const __m512i pattern = _mm512_set1_epi32(static_cast<int>(bits));
    // The first line's worth, then on from the next cache line: a load that
    // straddles two lines costs two.
    if (Differs(samples, pattern)) return false;
    int32_t i = SamplesToAlignment(samples, kLanes);

    // Eight loads folded into one test: acc | (x ^ pattern) is one ternary
    // logic instruction (truth table 0xF6).
    const auto fold = [&](__m512i acc, int32_t at) {
        return _mm512_ternarylogic_epi32(acc, _mm512_loadu_si512(samples + at), pattern, 0xF6);
    };
    for (; i + 8 * kLanes <= count; i += 8 * kLanes) {
        __m512i a = _mm512_xor_si512(_mm512_loadu_si512(samples + i), pattern);
        __m512i b = _mm512_xor_si512(_mm512_loadu_si512(samples + i + kLanes), pattern);
        a = fold(a, i + 2 * kLanes);
        b = fold(b, i + 3 * kLanes);
        a = fold(a, i + 4 * kLanes);
        b = fold(b, i + 5 * kLanes);
        a = fold(a, i + 6 * kLanes);
        b = fold(b, i + 7 * kLanes);
        const __m512i all = _mm512_or_si512(a, b);
        if (_mm512_test_epi32_mask(all, all) != 0) return false;
    }
    for (; i + kLanes <= count; i += kLanes)
        if (Differs(samples + i, pattern)) return false;
    // The last line's worth, over samples already seen where it overlaps.
    return i == count || !Differs(samples + count - kLanes, pattern);
}

}  // namespace vorla::lv2
