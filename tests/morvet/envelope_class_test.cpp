// morvet's Envelope class without a host: its runs of samples against a plain
// sample-by-sample envelope, bit for bit, for every way of cutting the signal
// into calls (the curves are read at each call's first sample).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "envelope.h"
#include "input_reading.h"
#include "morvet_driver.h"

namespace morvet_test {
namespace {

// The one sample rate both envelopes use: Envelope gets it through Init, and the plain model
// passes it to Rate.
constexpr float kRate = 44100.0f;
// The plain model sends the envelope to rest when the level falls below this value or is not a
// number.
constexpr double kRestLevel = 0.000001;

// The inputs of one scene, sample by sample.
enum Input { kInGate, kInA, kInD, kInS, kInR, kInAmp, kInCurveA, kInCurveD, kInputs };
using Signals = std::vector<float>[kInputs];

// The envelope one sample at a time, written from the curve and rate
// definitions: the reading countdown runs every sample, every stage writes one
// output and updates the level.
class PlainEnvelope {
public:
    // The curves are taken once, from sample `begin`, so where the calls are cut decides which
    // curve values apply. For that reason the test cuts both envelopes at the same boundaries. On
    // each sample the gate edge is handled first, then the reading, then the output.
    void Call(const Signals& in, int32_t begin, int32_t end, bool same_attack_time, std::vector<float>& out)
    {
        const float ca = in[kInCurveA][begin], cd = in[kInCurveD][begin];
        for (int32_t t = begin; t < end; ++t) {
            // Edges run before the reading, so the countdown that an edge sets to 0 makes this
            // same sample read a, d, s and r.
            Edges(in[kInGate][t] > 0.0f, ca, cd, same_attack_time);
            if (m_countdown == 0) Read(in[kInA][t], in[kInD][t], in[kInS][t], in[kInR][t]);
            // A reading sets the countdown to 4, and it is decremented on that sample and the next
            // three. Example: a read at t = 0 leaves 3, then 2, 1 and 0 after t = 3, so t = 4
            // reads again.
            --m_countdown;
            out[t] = Output(in[kInAmp][t], ca, cd);
        }
    }

    bool Idle() const { return m_stage == morvet::kIdle; }

private:
    void Edges(bool high, float ca, float cd, bool same_attack_time)
    {
        if (high && !m_high) {
            // A retrigger during the attack keeps its level. From a later stage with a nonzero
            // level, the decay-curve output is turned into the attack level that gives the same
            // output.
            if (m_level != 0.0 && m_stage > morvet::kAttackStage) {
                m_level = Shape(m_level, cd);
                // A curve of 0 is straight, so the output already equals the level; the formula
                // would also divide by zero.
                if (ca != 0.0f) {
                    // Beyond the curve's reach the turning point stands in.
                    const double radicand =
                        std::max(0.0, static_cast<double>(ca) * (2.0 - 4.0 * m_level) + ca * ca + 1.0);
                    // This solves l + (l - l²)·ca = y for l. When y lies beyond the curve's peak,
                    // the max sets the radicand to 0, which gives l = (ca + 1) / (2·ca). Example:
                    // ca = 2 gives l = 0.75, and Shape(0.75, 2) = 1.125, the highest output that
                    // curve reaches.
                    m_level = -(std::sqrt(radicand) - ca - 1.0) / static_cast<double>(ca + ca);
                }
                // A NaN or infinite curve leaves a non-finite level, and resetting it to 0 starts
                // the attack from the bottom.
                if (!std::isfinite(m_level)) m_level = 0.0;
            }
            m_stage = morvet::kAttackStage;
            // With same_attack_time, the step is scaled so that the remaining distance takes as
            // long as a full attack. Example: from level 0.5 the span is 0.5, so reaching 1 takes
            // as many samples as from 0. Otherwise a span of 1 keeps the rate.
            m_span = same_attack_time ? 1.0 - m_level : 1.0;
            m_countdown = 0;
        } else if (!high && m_high) {
            // The level is turned into the output of the current stage's curve and then back
            // through the decay inverse, because the release is shaped by cd and must continue
            // from the same output.
            if (m_stage == morvet::kAttackStage) m_level = Shape(m_level, ca);
            else if (m_stage != morvet::kIdle) m_level = Shape(m_level, cd);
            // Only the stages from attack through sustain become a release start; a release in
            // progress or an idle envelope keeps its stage.
            if (m_stage >= morvet::kAttackStage && m_stage <= morvet::kSustainStage) m_stage = morvet::kReleaseStart;
            if (cd != 0.0f) m_level = Inverse(m_level, cd);
            // The negated comparison also catches NaN, so a level that is below rest, NaN or
            // infinite goes straight to idle with level 0.
            if (!(m_level >= kRestLevel) || std::isinf(m_level)) Rest();
            m_countdown = 0;
        }
        m_high = high;
    }

    void Read(float a, float d, float s, float r)
    {
        const float inputs[4] = {a, d, s, r};
        for (int k = 0; k < 4; ++k) {
            // m_last starts at kNotReadYet. An input that does not differ from its last reading
            // keeps its cached setting, so Rate is not computed again.
            if (!vorla::dsp::Differs(inputs[k], m_last[k])) continue;
            m_last[k] = inputs[k];
            // Index 2 is the sustain level, clamped to [0, 1], and the negated test sends NaN to
            // 0: 1.5 becomes 1 and -0.2 becomes 0. The other three become per-sample rates.
            m_setting[k] = k == 2 ? (s > 1.0f ? 1.0 : !(s >= 0.0f) ? 0.0 : s) : Rate(inputs[k], kRate);
        }
        m_countdown = 4;
    }

    float Output(float amp, float ca, float cd)
    {
        const double gain = amp;
        switch (m_stage) {
        case morvet::kAttackStage:
            m_level += m_setting[0] * m_span;
            if (m_level >= 1.0) {
                m_level = 1.0;
                m_stage = morvet::kDecayStage;
                // Reaching 1 returns amp itself, so the last attack sample is exactly amp whatever
                // the curve.
                return amp;
            }
            return static_cast<float>(Shape(m_level, ca) * gain);
        case morvet::kDecayStage:
            m_level -= m_setting[1];
            // A NaN decay rate makes the level NaN, which fails this test, so the decay lands on
            // the sustain level at once.
            if (!(m_level > m_setting[2])) {
                m_level = m_setting[2];
                m_stage = morvet::kSustainStage;
            }
            return static_cast<float>(Shape(m_level, cd) * gain);
        case morvet::kSustainStage:
            // Sustain follows the latest sustain setting, so a change of the sustain input moves
            // the output while the gate is held.
            m_level = m_setting[2];
            return static_cast<float>(Shape(m_level, cd) * gain);
        case morvet::kReleaseStart:
        case morvet::kReleaseStage:
            if (m_stage == morvet::kReleaseStart) {
                // A release start below the rest level rests before any step.
                if (!(m_level >= kRestLevel)) Rest();
                else m_stage = morvet::kReleaseStage;
            }
            m_level -= m_setting[3];
            // Once at rest, the shaped level is 0, so this sample already outputs 0.
            if (!(m_level >= kRestLevel)) Rest();
            return static_cast<float>(Shape(m_level, cd) * gain);
        default:
            // Idle outputs 0 without applying amp.
            return 0.0f;
        }
    }

    void Rest()
    {
        m_stage = morvet::kIdle;
        m_level = 0.0;
    }

    uint16_t m_stage = morvet::kIdle;
    double m_level = 0.0;
    double m_span = 1.0;
    double m_setting[4] = {};  // attack rate, decay rate, sustain level, release rate
    float m_last[4] = {vorla::dsp::kNotReadYet, vorla::dsp::kNotReadYet, vorla::dsp::kNotReadYet,
                       vorla::dsp::kNotReadYet};
    // Counts down to the next reading of a, d, s and r, and is set to 0 by both gate edges.
    int m_countdown = 0;
    bool m_high = false;
};

// A scene: its inputs at sample t come from `at`, which changes what it needs
// from a = 0, d = 0.3, s = 0.5, r = 0.2, amp = 1 and both curves 0.
struct SceneCase {
    const char* name;
    int32_t length;
    bool same_attack_time;
    // Receives the default inputs of sample t and overwrites the ones this scene changes.
    std::function<void(int32_t t, float (&in)[kInputs])> at;
};

float Wave(int32_t t, float rate) { return std::sin(static_cast<float>(t) * rate); }

std::vector<SceneCase> Scenes()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"note and release through curves", 12000, false,
         [](int32_t t, float(&in)[kInputs]) {
             in[kInGate] = t >= 5 && t < 6000;
             in[kInCurveA] = -0.5f;
             in[kInCurveD] = 0.7f;
         }},
        {"retriggers in every stage, attacks of one time", 12000, true,
         [](int32_t t, float(&in)[kInputs]) {
             // The gate is high for two of every three 700-sample windows. It also has single low
             // samples where t % 1400 == 150; some land in a high window (t = 150, 2950) and cause
             // a one-sample retrigger.
             in[kInGate] = (t / 700) % 3 != 2 && t % 1400 != 150;
             in[kInAmp] = 0.5f + 0.4f * Wave(t, 0.01f);
             in[kInCurveA] = 0.9f;
             in[kInCurveD] = -0.6f;
         }},
        {"times, sustain and curves moving every sample", 9000, false,
         [](int32_t t, float(&in)[kInputs]) {
             in[kInGate] = t % 3000 < 2200;
             in[kInA] = 0.1f * Wave(t, 0.003f);
             in[kInD] = 0.2f + 0.1f * Wave(t, 0.007f);
             in[kInS] = 0.5f + 0.6f * Wave(t, 0.002f);
             in[kInCurveA] = Wave(t, 0.0011f);
             in[kInCurveD] = Wave(t, 0.0017f);
         }},
        {"not-a-number, out-of-range inputs and curves beyond reach", 9000, true,
         [nan](int32_t t, float(&in)[kInputs]) {
             in[kInGate] = t % 1500 < 1000;
             in[kInD] = t % 900 < 300 ? nan : 0.25f;
             // Sustain above 1, then NaN, then below 0, together with curves beyond [-1, 1] whose
             // pickup runs into the clamp at the turning point.
             in[kInS] = t < 3000 ? 1.5f : t < 6000 ? nan : -0.2f;
             in[kInCurveA] = t < 4500 ? 3.0f : -2.0f;
             in[kInCurveD] = t < 4500 ? -1.5f : 2.5f;
         }},
        {"sustain 0 held", 6000, false,
         [](int32_t t, float(&in)[kInputs]) {
             in[kInGate] = t >= 1 && t < 5000;
             // Decay ends in sustain at level 0 and not at rest, so a mismatch of Idle would show
             // here.
             in[kInS] = 0.0f;
             in[kInCurveD] = 0.3f;
         }},
    };
}

TEST(MorvetEnvelopeClass, RunsOfSamplesMatchThePlainEnvelopeInCallsOfAnyLength)
{
    for (const SceneCase& scene : Scenes()) {
        Signals in;
        for (int32_t t = 0; t < scene.length; ++t) {
            // Gate, a, d, s, r, amp, curve a and curve d, in the order of the Input enum.
            float values[kInputs] = {0.0f, 0.0f, 0.3f, 0.5f, 0.2f, 1.0f, 0.0f, 0.0f};
            scene.at(t, values);
            for (int k = 0; k < kInputs; ++k) in[k].push_back(values[k]);
        }
        const int32_t length = scene.length;
        // clang-format off
        for (const int32_t call : {1, 3, 4, 5, 64, 1000, length}) {
            SCOPED_TRACE(testing::Message() << scene.name << ", calls of " << call);
            morvet::Envelope envelope;
            envelope.Init(kRate);
            PlainEnvelope plain;
            std::vector<float> out(static_cast<size_t>(length)), expected(out.size());
            // The buffers point into the scene's vectors, which outlive both envelopes. a, d, s
            // and r are grouped as the class expects.
            const morvet::EnvelopeBuffers io = {in[kInGate].data(),
                                                {in[kInA].data(), in[kInD].data(), in[kInS].data(), in[kInR].data()},
                                                in[kInAmp].data(),
                                                in[kInCurveA].data(),
                                                in[kInCurveD].data(),
                                                out.data()};
            for (int32_t begin = 0; begin < length; begin += call) {
                const int32_t end = std::min(begin + call, length);
                envelope.Process(io, begin, end, scene.same_attack_time);
                plain.Call(in, begin, end, scene.same_attack_time, expected);
            }
            // Exact float equality: the envelope must match the plain model bit for bit.
            for (int32_t t = 0; t < length; ++t) ASSERT_EQ(out[t], expected[t]) << "sample " << t;
            // The final stage must agree as well, including rest after the release.
            EXPECT_EQ(envelope.Idle(), plain.Idle());
        }
        // clang-format on
    }
}

}  // namespace
}  // namespace morvet_test
