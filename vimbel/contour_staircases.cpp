// Contours 37 and 38: staircases of N levels, N set by mod; and contour 36, "off".
//
// Slots: m_rise_scale holds N, m_fall_scale the step size.
#include <cmath>

#include "contours.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

// "off": writes 0.0; the phase stands still.
struct Off : ContourBase {
    static constexpr bool kSilent = true;
};

// 37: N levels from -1 to +1, N from 2 to 64.
struct RisingStaircase : ContourBase {
    static void OnModRead(LfoState& s)
    {
        const double n = std::trunc(s.m_mod * 62.9999) + 2.0;
        s.m_rise_scale = n;
        s.m_fall_scale = 1.0 / (n - 1.0);
    }
    static double Sample(LfoState& s, float)
    {
        ReducePhase(s.m_phase);
        const double y = 2.0 * std::trunc(s.m_phase * s.m_rise_scale) * s.m_fall_scale - 1.0;
        s.m_phase += s.m_increment;
        return y;
    }
};

// 38: up from -1 in the first half cycle, down from +1 in the second, N from 1 to 63.
struct UpDownStaircase : ContourBase {
    static void OnModRead(LfoState& s)
    {
        const double n = std::trunc(s.m_mod * 62.9999) + 1.0;
        s.m_rise_scale = n;
        s.m_fall_scale = 1.0 / n;
    }
    static double Sample(LfoState& s, float)
    {
        ReducePhase(s.m_phase);
        const double x = 2.0 * s.m_phase;
        const double y = x < 1.0 ? 2.0 * std::trunc(x * s.m_rise_scale) * s.m_fall_scale - 1.0
                                 : 1.0 - 2.0 * std::trunc((x - 1.0) * s.m_rise_scale) * s.m_fall_scale;
        s.m_phase += s.m_increment;
        return y;
    }
};

}  // namespace

const ContourEntry kContour36 = EntryOf<Off>();
const ContourEntry kContour37 = EntryOf<RisingStaircase>();
const ContourEntry kContour38 = EntryOf<UpDownStaircase>();

}  // namespace vimbel
