/*
 * Sample functions for the seventeen settings, the tables that map a setting to its function and
 * family, and the coefficient updates of OutputFilter. Update uses the family of the setting to
 * choose which coefficients to compute. It handles a change of "q" first, then a change of "f".
 * Each sample function reads the shared coefficients and writes only the FilterChannel it is
 * given.
 */
#include "output_filter.h"

#include <cmath>

#include "numeric.h"

namespace ruzoduru {

namespace {

enum class Family { kStateVariable, kLadder, kHalfLadder, kNone };

// Indexed by setting and kept in step with kFunctions entry by entry: Update computes the
// coefficients of the family listed here, and the function at the same index reads them.
constexpr Family kFamily[kFilterSettings] = {
    Family::kStateVariable, Family::kLadder,        Family::kLadder,        Family::kLadder,     Family::kLadder,
    Family::kLadder,        Family::kStateVariable, Family::kLadder,        Family::kLadder,     Family::kStateVariable,
    Family::kLadder,        Family::kLadder,        Family::kStateVariable, Family::kHalfLadder, Family::kStateVariable,
    Family::kLadder,        Family::kNone,
};

// --- State-variable settings (band state in s2, low state in s3) ---

float StateVariableLowPass(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    float& b = ch.s2;
    float& l = ch.s3;
    // This is g times the high-pass value (x - (k + g) b - l) h, with gh folding the g in.
    const float t = (x - c.k * b - c.g * b - l) * c.gh;
    const float bp = t + b;
    // Trapezoidal integrator update: the new state is twice the output minus the old state (t + bp
    // = 2 bp - b).
    b = t + bp;
    const float w = c.g * bp;
    const float y = w + l;
    l = w + y;
    return y;
}

float StateVariableBandPass(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    float& b = ch.s2;
    float& l = ch.s3;
    const float t = (x - c.k * b - c.g * b - l) * c.gh;
    const float bp = t + b;
    b = t + bp;
    const float w = c.g * bp;
    // The same low-state update as the low-pass, 2 w + l, without keeping y.
    l = w + w + l;
    return bp;
}

float StateVariableHighPass(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    float& b = ch.s2;
    float& l = ch.s3;
    // The high-pass needs h without g; g is applied on the next line to drive the band integrator.
    const float hp = (x - c.k * b - c.g * b - l) * c.h;
    const float t = c.g * hp;
    const float bp = t + b;
    b = t + bp;
    const float w = c.g * bp;
    l = w + w + l;
    return hp;
}

// Low-pass and high-pass of one sample, for the notch and its mirror.
inline void StateVariableLowHigh(FilterChannel& ch, const FilterCoefficients& c, float x, float& lp, float& hp)
{
    float& b = ch.s2;
    float& l = ch.s3;
    hp = (x - c.k * b - c.g * b - l) * c.h;
    const float t = hp * c.g;
    const float bp = t + b;
    b = t + bp;
    const float w = c.g * bp;
    lp = w + l;
    l = w + lp;
}

float StateVariableNotch(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    float lp, hp;
    StateVariableLowHigh(ch, c, x, lp, hp);
    return lp + hp;
}

float StateVariableLowMinusHigh(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    float lp, hp;
    StateVariableLowHigh(ch, c, x, lp, hp);
    return lp - hp;
}

// --- Ladder settings ---

// The loop estimate Y and the ladder input u of one sample, and the update of
// the four stages (the first held within +-4).
struct LadderTaps {
    float y;  // loop estimate
    float u;  // input after feedback
};

inline float OnePole(float in, float& s, const FilterCoefficients& c)
{
    // This reduces to (in - s) / (1 + g); with y = g a + s and s = 2 y - s, it is a trapezoidal
    // one-pole.
    const float a = in - (c.g * in + s) * c.inv_g;
    const float y = c.g * a + s;
    s = y + y - s;
    return y;
}

inline LadderTaps LadderStep(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    LadderTaps taps;
    // The loop output is solved ahead of the stages as a weighted sum of the four states and the
    // input, with the weights from UpdateLoop, so the feedback needs no one-sample delay.
    taps.y = c.c4 * ch.s4 + c.c3 * ch.s3 + c.c2 * ch.s2 + c.c1 * ch.s1 + c.c0 * x;
    taps.u = x - c.k * taps.y;
    const float y1 = OnePole(taps.u, ch.s1, c);
    // Only the first stage state is held within +-4.
    if (ch.s1 > 4.0f) {
        ch.s1 = 4.0f;
    } else if (ch.s1 < -4.0f) {
        ch.s1 = -4.0f;
    }
    const float y2 = OnePole(y1, ch.s2, c);
    const float y3 = OnePole(y2, ch.s3, c);
    OnePole(y3, ch.s4, c);
    return taps;
}

float LadderOne(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    const LadderTaps t = LadderStep(ch, c, x);
    // Each tap is feedback times the loop estimate plus one stage state after the update.
    return c.k * t.y + ch.s1;
}

float LadderTwo(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    const LadderTaps t = LadderStep(ch, c, x);
    return c.k * t.y + ch.s2;
}

float LadderThree(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    const LadderTaps t = LadderStep(ch, c, x);
    return c.k * t.y + ch.s3;
}

float LadderFour(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    const LadderTaps t = LadderStep(ch, c, x);
    return c.k * t.y + ch.s4;
}

float LadderDriven(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    // The input is driven 16 times hotter. s4 is clamped to +-1 and bent by s - s^3/6, so 1
    // becomes 0.833333. The result is stored back into the state, and the 1/16 on return restores
    // the level.
    const LadderTaps t = LadderStep(ch, c, 16.0f * x);
    float& s4 = ch.s4;
    if (s4 > 1.0f) {
        s4 = 1.0f;
    } else if (s4 < -1.0f) {
        s4 = -1.0f;
    }
    s4 = s4 - s4 * s4 * s4 * 0.166667f;
    return (c.k * t.y + s4) * 0.0625f;
}

float LadderBandOne(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    LadderStep(ch, c, x);
    return (ch.s1 - ch.s2) * 2.0f;
}

float LadderBandTwo(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    LadderStep(ch, c, x);
    return ch.s2 - ch.s4;
}

float LadderHighPass(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    const LadderTaps t = LadderStep(ch, c, x);
    return t.u - ch.s4;
}

float LadderFourPoleHigh(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    const LadderTaps t = LadderStep(ch, c, x);
    // The weights 1, -4, 6, -4, 1 on u, s1, s2, s3, s4 form a four-pole high-pass from the ladder
    // taps.
    return ((t.u + ch.s4) - (ch.s1 + ch.s3) * 4.0f) + 6.0f * ch.s2;
}

float LadderHalfFeedback(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    const LadderTaps t = LadderStep(ch, c, x);
    // The s4 terms cancel, leaving u - k y - 4 (s1 + s3) + 6 s2.
    return (((t.u - (c.k * t.y + ch.s4)) + ch.s4) - (ch.s1 + ch.s3) * 4.0f) + 6.0f * ch.s2;
}

float LadderBoost(FilterChannel& ch, const FilterCoefficients& c, float x)
{
    const LadderTaps t = LadderStep(ch, c, x);
    // k is capped at pi/2, so at most pi/2 times s1 is added.
    const float amount = c.k >= kHalfPi ? kHalfPi : c.k;
    return t.u + ch.s1 * amount;
}

float PassThrough(FilterChannel&, const FilterCoefficients&, float x) { return x; }

constexpr FilterFunction kFunctions[kFilterSettings] = {
    StateVariableLowPass,  LadderOne,          LadderTwo,
    LadderThree,           LadderFour,         LadderDriven,
    StateVariableBandPass, LadderBandOne,      LadderBandTwo,
    StateVariableHighPass, LadderHighPass,     LadderFourPoleHigh,
    StateVariableNotch,    LadderHalfFeedback, StateVariableLowMinusHigh,
    LadderBoost,           PassThrough,
};

inline Family FamilyOf(int32_t setting)
{
    // An out-of-range setting is treated as kNone, so Update computes nothing for it; this matches
    // FilterFor returning PassThrough.
    return setting >= 0 && setting < kFilterSettings ? kFamily[setting] : Family::kNone;
}

}  // namespace

FilterFunction FilterFor(int32_t setting)
{
    return setting >= 0 && setting < kFilterSettings ? kFunctions[setting] : PassThrough;
}

void OutputFilter::Open(float sample_rate)
{
    // The cutoff frequency is 13.75 * 2^(10 f) Hz, so f = 0 gives 13.75 Hz and f = 0.5 gives 440
    // Hz. Multiplied by pi / sample rate, this is the argument of tan.
    m_cutoff_scale = kPi * 13.75f / sample_rate;
    m_channel[0] = FilterChannel{};
    m_channel[1] = FilterChannel{};
    m_countdown = 0;
    // No input gives this value, so both comparisons in the first Update fail and every
    // coefficient is computed.
    m_prev_cutoff = kNotReadSinceOpen;
    m_prev_q = kNotReadSinceOpen;
}

void OutputFilter::ForceUpdate()
{
    // A zero countdown makes the next Tick call Update; this reading differs from any input, so
    // both branches run.
    m_prev_cutoff = kReadAgain;
    m_prev_q = kReadAgain;
    m_countdown = 0;
}

void OutputFilter::UpdateLoop(float feedback, float resonance)
{
    FilterCoefficients& c = m_coefficients;
    // The loop gain grows with g by the factor (1 + pi g).
    c.k = feedback * resonance * (c.g * kPi + 1.0f);
    const float g2_big = c.big_g * c.big_g;
    float c3 = c.g * g2_big;
    float c4 = c.big_g * g2_big;
    const float g2 = c.g * c.g;
    float c1 = c.g * g2;
    float c0 = g2 * g2;
    float c2 = c.big_g * g2;
    // c4 squared is G^6, so d = G^6 + k g^4, and every weight is divided by it.
    const float d = c4 * c4 + c0 * c.k;
    c.c4 = c4 / d;
    c.c3 = c3 / d;
    c.c2 = c2 / d;
    c.c1 = c1 / d;
    c.c0 = c0 / d;
    c.divisor = d;
}

void OutputFilter::Update(int32_t setting, float cutoff, float resonance)
{
    FilterCoefficients& c = m_coefficients;
    const Family family = FamilyOf(setting);
    // The half-feedback setting runs the loop at half the feedback of the other ladders.
    const float feedback = family == Family::kHalfLadder ? 1.75f : 3.5f;
    const float q = resonance > 1.0f ? 1.0f : resonance;

    if (q != m_prev_q) {
        const bool same_cutoff = cutoff == m_prev_cutoff;
        if (family == Family::kStateVariable) {
            // q = 0 gives k = 1 and q = 1 gives k = 0.001. h and the loop are refreshed here only
            // when the cutoff stays the same; otherwise the cutoff branch below recomputes them
            // with this new k.
            c.k = 1.0f - 0.999f * q;
            if (same_cutoff) {
                c.h = 1.0f / ((c.k + c.g) * c.g + 1.0f);
                c.gh = c.h * c.g;
            }
        } else if (family != Family::kNone && same_cutoff) {
            UpdateLoop(feedback, q);
        }
        m_prev_q = q;
    }

    if (cutoff != m_prev_cutoff) {
        if (family != Family::kNone) {
            const float scaled = std::pow(2.0f, 10.0f * cutoff) * m_cutoff_scale;
            // 1.57 lies just below pi/2, where tan grows without bound, so g is pinned near
            // tan(1.57).
            c.g = scaled > 1.57f ? 1255.76f : std::tan(scaled);
            if (family == Family::kStateVariable) {
                c.h = 1.0f / ((c.k + c.g) * c.g + 1.0f);
                c.gh = c.h * c.g;
            } else {
                c.big_g = c.g + 1.0f;
                c.inv_g = 1.0f / c.big_g;
                UpdateLoop(feedback, q);
            }
        }
        m_prev_cutoff = cutoff;
    }
    // Tick decrements right after this, so the counter runs 3, 2, 1, 0 and Update runs again on
    // the fourth following call.
    m_countdown = 4;
}

}  // namespace ruzoduru
