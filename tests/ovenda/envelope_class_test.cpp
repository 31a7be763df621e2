// ovenda's Envelope class without a host: its runs of samples against a plain
// sample-by-sample envelope, for every way of cutting the signal into calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "envelope.h"
#include "input_reading.h"
#include "segment_inputs.h"

namespace {

// A double, because Factor divides the time scale by it in double arithmetic.
constexpr double kRate = 44100.0;

// The inputs of one scene, sample by sample: gate, a, d, s, r and amp.
enum Input { kGate, kA, kD, kS, kR, kAmp, kInputs };
using Signals = std::vector<float>[kInputs];

// The envelope one sample at a time: the reading countdown runs every sample,
// every stage writes one output and updates the level. It leaves out the tiny
// offset that the library adds to the level after each call (1e-18, far below
// the tolerance the comparison allows).
class PlainEnvelope {
public:
    // Handles the gate edge first, then the reading countdown, then one output from the current
    // stage.
    float Step(float gate, float a, float d, float s, float r, float amp)
    {
        const bool high = gate > 0.0f;
        if (high && !m_high) {
            // Until the first reading the inputs are read on the edge itself. Later rising edges
            // wait four samples for the next reading.
            m_countdown = m_read ? 4 : 0;  // the first note reads its inputs at once
            // The attack level is a distance that falls toward 0.02 while the output is 1.02 minus
            // it, so a fresh attack starts at output 0.
            if (m_stage == ovenda::kIdle) m_level = 1.02;
            else if (m_stage != ovenda::kAttackStage) m_level = 1.02 - m_level;
            m_stage = ovenda::kAttackStage;
        } else if (!high && m_high) {
            // A falling edge during the attack turns the distance back into the level the output
            // showed.
            if (m_stage == ovenda::kAttackStage) m_level = 1.02 - m_level;
            // A release from sustain starts from the current sustain setting, which may have
            // changed since the decay ended.
            if (m_stage == ovenda::kSustainStage) m_level = m_sustain;
            if (m_stage != ovenda::kIdle) m_stage = ovenda::kReleaseStage;
        }
        m_high = high;
        if (m_countdown == 0) {
            const float inputs[4] = {a, d, s, r};
            for (int k = 0; k < 4; ++k) {
                if (!vorla::dsp::Differs(inputs[k], m_last[k])) continue;
                m_last[k] = inputs[k];
                if (k == 2) m_sustain = s > 1.0f ? 1.0 : !(s >= 0.0f) ? 0.0 : s;
                else m_factor[k] = Factor(inputs[k]);
            }
            m_countdown = 4;
            m_read = true;
        }
        --m_countdown;

        // Each stage outputs before it updates its level, so the first attack sample is 1.02 -
        // 1.02 = 0.
        double out = 0.0;
        switch (m_stage) {
        case ovenda::kAttackStage:
            out = 1.02 - m_level;
            m_level *= m_factor[0];
            // The negated test also catches a NaN attack factor and moves to the decay at level 1.
            if (!(m_level > 0.02)) {
                m_level = 1.0;
                m_stage = ovenda::kDecayStage;
            }
            break;
        case ovenda::kDecayStage:
            out = m_level;
            m_level *= m_factor[1];
            if (!(m_level > m_sustain)) {
                m_level = m_sustain;
                m_stage = ovenda::kSustainStage;
            }
            // Decay can rest even while the gate is high: with sustain 0 the level is clamped to
            // 0, which is not above 0.0001.
            if (!(m_level > 0.0001)) Rest();
            break;
        case ovenda::kSustainStage:
            // Sustain leaves the level alone and follows the sustain setting directly.
            out = m_sustain;
            break;
        case ovenda::kReleaseStage:
            out = m_level;
            m_level *= m_factor[3];
            if (!(m_level > 0.0001)) Rest();
            break;
        default:
            return 0.0f;
        }
        return static_cast<float>(out * static_cast<double>(amp));
    }

    bool Idle() const { return m_stage == ovenda::kIdle; }

private:
    static double Factor(float x)
    {
        // A per-sample multiplier: with a rate of ρ per sample, 1/ρ steps multiply the level by
        // 0.01. Example: ρ = 0.001 gives 0.01^0.001 ≈ 0.9954 per sample, and 1000 of them give
        // 0.01.
        return std::pow(0.01, std::pow(2.0, x * -10.0) * (vorla::dsp::kEnvelopeTimeScale / kRate));
    }
    void Rest()
    {
        m_stage = ovenda::kIdle;
        m_level = 0.0;
    }

    int m_stage = ovenda::kIdle;
    double m_level = 0.0;
    double m_factor[4] = {};  // attack, decay, (unused), release
    double m_sustain = 0.0;
    float m_last[4] = {vorla::dsp::kNotReadYet, vorla::dsp::kNotReadYet, vorla::dsp::kNotReadYet,
                       vorla::dsp::kNotReadYet};
    int m_countdown = 0;
    // False until the first reading, and it decides whether a rising edge reads at once.
    bool m_read = false;
    bool m_high = false;
};

// A scene of `length` samples whose inputs at sample t come from `at`, which
// changes what it needs from a = 0, d = 0.3, s = 0.5, r = 0.2, amp = 1.
struct SceneCase {
    const char* name;
    int32_t length;
    std::function<void(int32_t t, float (&in)[kInputs])> at;
};

std::vector<SceneCase> Scenes()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"note and release", 12000, [](int32_t t, float(&in)[kInputs]) { in[kGate] = t >= 5 && t < 6000; }},
        {"gate high on the first sample", 3000, [](int32_t t, float(&in)[kInputs]) { in[kGate] = t < 2000; }},
        {"retriggers in attack, decay and release", 12000,
         [](int32_t t, float(&in)[kInputs]) {
             in[kGate] = (t / 700) % 3 != 2 && t % 1400 != 150;
             in[kAmp] = 0.5f + 0.4f * std::sin(static_cast<float>(t) * 0.01f);
         }},
        {"times and sustain moving every sample", 9000,
         [](int32_t t, float(&in)[kInputs]) {
             in[kGate] = t % 3000 < 2200;
             in[kA] = 0.1f * std::sin(static_cast<float>(t) * 0.003f);
             in[kD] = 0.2f + 0.1f * std::sin(static_cast<float>(t) * 0.007f);
             in[kS] = 0.5f + 0.6f * std::sin(static_cast<float>(t) * 0.002f);
         }},
        {"not-a-number and out-of-range inputs", 9000,
         [nan](int32_t t, float(&in)[kInputs]) {
             in[kGate] = t % 4000 < 3000;
             in[kD] = t % 900 < 300 ? nan : 0.25f;
             in[kS] = t < 3000 ? 1.5f : t < 6000 ? nan : -0.2f;
         }},
        {"sustain 0 ends the note while the gate is high", 6000,
         [](int32_t t, float(&in)[kInputs]) {
             in[kGate] = t >= 1 && t < 5000;
             in[kS] = 0.0f;
         }},
    };
}

TEST(OvendaEnvelope, RunsOfSamplesMatchThePlainEnvelopeInCallsOfAnyLength)
{
    for (const SceneCase& scene : Scenes()) {
        Signals in;
        for (int32_t t = 0; t < scene.length; ++t) {
            float values[kInputs] = {0.0f, 0.0f, 0.3f, 0.5f, 0.2f, 1.0f};
            scene.at(t, values);
            for (int k = 0; k < kInputs; ++k) in[k].push_back(values[k]);
        }
        const int32_t length = scene.length;
        PlainEnvelope plain;
        std::vector<float> expected;
        // The expected output is computed once, sample by sample, and reused for every call
        // length, since the plain model has no notion of calls.
        for (int32_t t = 0; t < length; ++t)
            expected.push_back(plain.Step(in[kGate][t], in[kA][t], in[kD][t], in[kS][t], in[kR][t], in[kAmp][t]));

        for (const int32_t call : {1, 3, 4, 5, 64, 1000, length}) {
            SCOPED_TRACE(testing::Message() << scene.name << ", calls of " << call);
            ovenda::Envelope envelope;
            envelope.Init(kRate);
            std::vector<float> out(static_cast<size_t>(length));
            const ovenda::EnvelopeBuffers io = {in[kGate].data(),
                                                {in[kA].data(), in[kD].data(), in[kS].data(), in[kR].data()},
                                                in[kAmp].data(),
                                                out.data()};
            for (int32_t begin = 0; begin < length; begin += call)
                envelope.Process(io, begin, std::min(begin + call, length));
            for (int32_t t = 0; t < length; ++t)
                ASSERT_NEAR(out[t], expected[t], 1e-6 * std::fabs(expected[t]) + 1e-12) << "sample " << t;
            EXPECT_EQ(envelope.Idle(), plain.Idle());
        }
    }
}

}  // namespace
