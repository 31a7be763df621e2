#include "trace_colour.h"

#include "random_seed.h"

namespace koptra {

namespace {

struct PaletteEntry {
    float red;
    float green;
    float blue;
};

// clang-format off
constexpr PaletteEntry kPalette[] = {
    {0.5f, 0.8f, 1.0f},   {0.4f, 0.9f, 1.0f},  {1.0f, 0.2f, 0.2f},  {1.0f, 0.7f, 0.2f},
    {0.85f, 1.0f, 0.25f}, {0.4f, 1.0f, 0.5f},  {0.1f, 0.4f, 1.0f},  {0.8f, 0.5f, 1.0f},
    {0.9f, 0.3f, 0.95f},  {1.0f, 0.7f, 0.95f}, {0.6f, 1.0f, 0.8f},  {1.0f, 1.0f, 1.0f},
    {1.0f, 0.2f, 0.4f},   {1.0f, 0.5f, 0.4f},  {1.0f, 0.3f, 0.7f},
};
// clang-format on
constexpr uint32_t kPaletteSize = sizeof kPalette / sizeof kPalette[0];

constexpr ColourBgr kStartColour = {1.0f, 0.8f, 0.6f};
// Any start serves; the generator step fixes the sequence from it.
constexpr uint32_t kRandomStart = 0;

// c += (target - c) * 0.0125, the step taken with the double constant.
float Drift(float c, float target) { return static_cast<float>(c + (target - c) * 0.0125); }

}  // namespace

void TraceColour::Init()
{
    m_colour = kStartColour;
    m_target = kStartColour;
    m_random_state = kRandomStart;
}

void TraceColour::Step()
{
    const uint32_t k = (vorla::dsp::NextSeed(m_random_state) >> 21) & 511u;
    if (k < kPaletteSize) m_target = {kPalette[k].blue, kPalette[k].green, kPalette[k].red};
    m_colour.blue = Drift(m_colour.blue, m_target.blue);
    m_colour.green = Drift(m_colour.green, m_target.green);
    m_colour.red = Drift(m_colour.red, m_target.red);
}

}  // namespace koptra
