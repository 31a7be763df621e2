// InputStatus: the status of one module input, derived from the samples it
// carries, for hosts that only hand over sample buffers.
//
// The module's protocol knows three statuses: still, changed once (at a given
// clock, constant from then on) and streaming. From the data:
//   - the first sample after a (re)start is no change: the module was told at
//     open that every input is still;
//   - a sample that differs from the one before it (bit for bit) is a change;
//   - a change while the input is still is "changed once" at that clock, unless
//     the previous change was less than VORLA_LV2_SETTLE_SAMPLES samples before:
//     then the input is "streaming" from that clock;
//   - a streaming input that has not changed for VORLA_LV2_SETTLE_SAMPLES
//     samples has settled: "changed once" at the clock where that was reached.
// So a constant input never wakes a sleeping module, a step wakes it exactly
// at the step, and a moving signal keeps it awake until it has come to rest.
//
// Threading: used from the plug-in's run only; allocates nothing.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "sample_scan.h"
#include "vorla_abi.h"

namespace vorla::lv2 {

inline constexpr int64_t VORLA_LV2_SETTLE_SAMPLES = 64;

class InputStatus {
public:
    // Forgets the past: the next sample is the first.
    void Reset()
    {
        m_started = false;
        m_streaming = false;
        m_has_changed = false;
    }

    bool Streaming() const { return m_streaming; }
    // Whether the input has come to rest: a sample was scanned and the last
    // status told is not streaming. Samples with the bits LastBits() then tell
    // nothing, so a scan of them may be left out.
    bool Still() const { return m_started && !m_streaming; }
    // The last sample scanned, bit for bit.
    uint32_t LastBits() const { return m_last_bits; }

    // Scans `count` samples whose first one is at `clock` and tells `tell`
    // (status, clock) each status change, in order of clock. At most
    // MaxTellsPerScan(count) calls.
    template <typename Tell>
    void Scan(const float* values, int32_t count, int64_t clock, Tell&& tell)
    {
        if (count <= 0) return;
        int32_t i = 0;
        if (!m_started) {
            m_started = true;
            m_last_bits = std::bit_cast<uint32_t>(values[0]);
            i = 1;
        }
        uint32_t last = m_last_bits;
        while (i < count) {
            // A streaming input that changed less than a chunk ago and changes
            // again within the chunk tells nothing there (every gap is under
            // the settle time): only its last change counts.
            if (m_streaming && i + kChunk <= count && clock + i - m_last_change <= kChunk) {
                const int32_t changed = LastChange(values, i, last);
                if (changed >= 0) {
                    m_last_change = clock + changed;
                    last = std::bit_cast<uint32_t>(values[i + kChunk - 1]);
                    i += kChunk;
                    continue;
                }
            }
            // A chunk without a change tells nothing either.
            if (i + kChunk <= count && RunHasBits(values + i, kChunk, last)) {
                i += kChunk;
                continue;
            }
            const int32_t end = std::min(count, i + kChunk);
            for (; i < end; ++i) {
                const uint32_t bits = std::bit_cast<uint32_t>(values[i]);
                if (bits == last) continue;
                last = bits;
                Change(clock + i, tell);
            }
        }
        m_last_bits = last;
        const int64_t settles = m_last_change + VORLA_LV2_SETTLE_SAMPLES;
        if (m_streaming && settles < clock + count) {
            m_streaming = false;
            tell(STATUS_CHANGED_ONCE, settles);
        }
    }

    // A bound on the status changes one scan of `count` samples can tell.
    static int64_t MaxTellsPerScan(int32_t count)
    {
        return 3 * (static_cast<int64_t>(count) / VORLA_LV2_SETTLE_SAMPLES + 2);
    }

private:
    // Samples looked at together by the fast paths of Scan; at most the settle time.
    static constexpr int32_t kChunk = 32;
    static_assert(kChunk <= VORLA_LV2_SETTLE_SAMPLES);

    // The index of the last change in the chunk at `begin` (sample `begin - 1`
    // having the bits `last`), or -1.
    static int32_t LastChange(const float* values, int32_t begin, uint32_t last)
    {
        for (int32_t k = begin + kChunk - 1; k > begin; --k)
            if (std::bit_cast<uint32_t>(values[k]) != std::bit_cast<uint32_t>(values[k - 1])) return k;
        return std::bit_cast<uint32_t>(values[begin]) != last ? begin : -1;
    }

    template <typename Tell>
    void Change(int64_t clock, Tell& tell)
    {
        const bool recent = m_has_changed && clock - m_last_change < VORLA_LV2_SETTLE_SAMPLES;
        if (m_streaming && !recent) {
            m_streaming = false;
            tell(STATUS_CHANGED_ONCE, m_last_change + VORLA_LV2_SETTLE_SAMPLES);
        }
        if (!m_streaming) {
            m_streaming = recent;
            tell(recent ? STATUS_STREAMING : STATUS_CHANGED_ONCE, clock);
        }
        m_last_change = clock;
        m_has_changed = true;
    }

    uint32_t m_last_bits = 0;    // the last sample scanned, bit for bit
    int64_t m_last_change = 0;   // clock of the last change (valid with m_has_changed)
    bool m_started = false;      // a sample has been scanned since Reset
    bool m_streaming = false;    // the status last told is streaming
    bool m_has_changed = false;  // a change has been seen since Reset
};

}  // namespace vorla::lv2
