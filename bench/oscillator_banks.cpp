/*
 * Builds partial lists and sums them with two oscillator banks. HarmonicPartials lays out the
 * voices one after another, each with `count` harmonics. TextbookBank keeps a phase per partial
 * and calls sin every sample. RotationBank keeps a complex phasor per partial and multiplies it by
 * a fixed rotation every sample, in lanes of eight. Both banks read Partials only in their
 * constructors.
 */
#include "oscillator_banks.h"

#include <cmath>

namespace vorla::bench {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int32_t kLanes = 8;

}  // namespace

Partials HarmonicPartials(int32_t count, double fundamental, int32_t voices)
{
    Partials partials;
    for (int32_t v = 0; v < voices; ++v) {
        // Voices are spread symmetrically 3 cents apart. With voices = 3, v = 0, 1, 2 give −3, 0
        // and +3 cents, that is factors of 2^(c/1200).
        const double detune = std::pow(2.0, (v - (voices - 1) * 0.5) * 3.0 / 1200.0);
        for (int32_t n = 1; n <= count; ++n) {
            partials.frequency.push_back(fundamental * detune * n);
            partials.amplitude.push_back(1.0f / static_cast<float>(n));
        }
    }
    return partials;
}

TextbookBank::TextbookBank(const Partials& partials) : m_amplitude(partials.amplitude)
{
    for (double f : partials.frequency) {
        m_phase.push_back(0.0f);
        m_increment.push_back(static_cast<float>(kTwoPi * (f - std::floor(f))));
    }
}

void TextbookBank::Process(float* out, int32_t count)
{
    const auto size = m_phase.size();
    constexpr float kPi = 3.14159265f;
    for (int32_t i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (size_t p = 0; p < size; ++p) {
            sum += m_amplitude[p] * std::sin(m_phase[p]);
            float phase = m_phase[p] + m_increment[p];
            if (phase >= kPi) phase -= 2.0f * kPi;
            m_phase[p] = phase;
        }
        out[i] = sum;
    }
}

RotationBank::RotationBank(const Partials& partials)
{
    // Rounds up to whole lanes: 20 partials become 24. A padding partial stays at (0, 0) with
    // amplitude 0, so it adds nothing.
    const size_t size = (partials.frequency.size() + kLanes - 1) / kLanes * kLanes;
    m_re.assign(size, 0.0f);
    m_im.assign(size, 0.0f);
    m_turn_re.assign(size, 1.0f);
    m_turn_im.assign(size, 0.0f);
    m_amplitude.assign(size, 0.0f);
    for (size_t p = 0; p < partials.frequency.size(); ++p) {
        // The phasor starts at (1, 0). After k turns its imaginary part is sin(k·angle), so the
        // first output sample is already one step in.
        const double angle = kTwoPi * partials.frequency[p];
        m_re[p] = 1.0f;
        m_turn_re[p] = static_cast<float>(std::cos(angle));
        m_turn_im[p] = static_cast<float>(std::sin(angle));
        m_amplitude[p] = partials.amplitude[p];
    }
}

void RotationBank::Process(float* out, int32_t count)
{
    const size_t size = m_re.size();
    float* re = m_re.data();
    float* im = m_im.data();
    const float* turn_re = m_turn_re.data();
    const float* turn_im = m_turn_im.data();
    const float* amplitude = m_amplitude.data();
    for (int32_t i = 0; i < count; ++i) {
        // One accumulator per lane, so that the sum needs no reordering.
        float sum[kLanes] = {};
        for (size_t p = 0; p < size; p += kLanes) {
            for (int32_t l = 0; l < kLanes; ++l) {
                const float r = re[p + l];
                const float m = im[p + l];
                const float nr = r * turn_re[p + l] - m * turn_im[p + l];
                const float nm = r * turn_im[p + l] + m * turn_re[p + l];
                re[p + l] = nr;
                im[p + l] = nm;
                sum[l] += amplitude[p + l] * nm;
            }
        }
        float total = 0.0f;
        for (int32_t l = 0; l < kLanes; ++l) total += sum[l];
        out[i] = total;
    }
}

}  // namespace vorla::bench
