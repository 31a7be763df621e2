/*
 * Sets up the frame geometry and window, and stores windowed frames into hop slots. StoreFrame
 * reads the frame size and window set by SetGeometry.
 */
#include "overlap_add.h"

#include <cmath>

#include "float4.h"
#include "numeric.h"

namespace ruzoduru {

void OverlapAdd::Reset()
{
    // The lists offer neither value, so the next SetGeometry always rebuilds.
    m_prev_exponent = 29;
    m_prev_overlap = 29;
}

bool OverlapAdd::SetGeometry(int32_t exponent, int32_t overlap)
{
    if (exponent == m_prev_exponent && overlap == m_prev_overlap) return false;
    m_exponent = exponent;
    m_overlap = overlap;
    m_frame_size = 1 << exponent;
    m_hop_size = m_frame_size / overlap;
    m_prev_exponent = exponent;
    m_prev_overlap = overlap;
    const float size = static_cast<float>(m_frame_size);
    const float count = static_cast<float>(overlap);
    for (int32_t n = 0; n < m_frame_size; ++n)
        m_window[n] = (1.0f - std::cos(static_cast<float>(n) * kTwoPi / size)) / count;
    return true;
}

void OverlapAdd::StoreFrame(int32_t slot, const float* re, const float* im)
{
    float* out_re = m_frame_re[slot];
    float* out_im = m_frame_im[slot];
    // Frames are 128 samples or more, so steps of four floats cover them exactly.
    for (int32_t n = 0; n < m_frame_size; n += 4) {
        const Float4 w = Load4(m_window + n);
        Store4(out_re + n, Load4(re + n) * w);
        Store4(out_im + n, Load4(im + n) * w);
    }
}

}  // namespace ruzoduru
