// The frame store: one windowed frame per hop slot and channel, and the
// overlap-added readout.
//
// The frame length N is 2^exponent (128 to 4096), divided into `overlap` hops
// of H = N / overlap samples. Slot s holds the frame built when hop s began;
// a read position p sums slot 0 at p and every slot j at p - j H, wrapped into
// the frame. With the raised-cosine window divided by the overlap, the shifted
// windows sum to 1.
#pragma once

#include <cstdint>

namespace ruzoduru {

constexpr int32_t kMaxSlots = 16;
constexpr int32_t kMaxFrameSize = 4096;

class OverlapAdd {
public:
    // Forgets the geometry, so that the next SetGeometry sets it up.
    void Reset();
    // Sets N, H and the window for a frame of 2^exponent samples and `overlap`
    // hops; answers whether anything changed.
    bool SetGeometry(int32_t exponent, int32_t overlap);

    int32_t Exponent() const { return m_exponent; }
    int32_t FrameSize() const { return m_frame_size; }
    int32_t HopSize() const { return m_hop_size; }

    // Stores a frame multiplied by the window into a slot.
    void StoreFrame(int32_t slot, const float* re, const float* im);

    // The sums of slots 0 to overlap - 1 at read position `position`.
    void ReadSums(int32_t position, int32_t overlap, float& re, float& im) const
    {
        float sum_re = m_frame_re[0][position];
        float sum_im = m_frame_im[0][position];
        int32_t index = position;
        for (int32_t j = 1; j < overlap; ++j) {
            index -= m_hop_size;
            if (index < 0) index += m_frame_size;
            sum_re += m_frame_re[j][index];
            sum_im += m_frame_im[j][index];
        }
        re = sum_re;
        im = sum_im;
    }

private:
    alignas(16) float m_frame_re[kMaxSlots][kMaxFrameSize] = {};
    alignas(16) float m_frame_im[kMaxSlots][kMaxFrameSize] = {};
    alignas(16) float m_window[kMaxFrameSize] = {};
    int32_t m_exponent = 0;
    int32_t m_overlap = 0;
    int32_t m_frame_size = 0;
    int32_t m_hop_size = 0;
    int32_t m_prev_exponent = 29;
    int32_t m_prev_overlap = 29;
};

}  // namespace ruzoduru
