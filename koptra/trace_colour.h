// TraceColour: the colour of the scope's trace. It drifts 1.25 % of the way to
// a target colour per paint; now and then (15 chances in 512 per paint) a random
// draw picks a new target from a fixed palette.
#pragma once

#include <cstdint>

namespace koptra {

// Components 0 to 1, in the order blue, green, red.
struct ColourBgr {
    float blue;
    float green;
    float red;
};

class TraceColour {
public:
    void Init();
    // One paint's step: maybe a new target, then the drift toward it.
    void Step();
    const ColourBgr& Current() const { return m_colour; }

private:
    ColourBgr m_colour;
    ColourBgr m_target;
    uint32_t m_random_state;
};

}  // namespace koptra
