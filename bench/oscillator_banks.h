// The two oscillator banks that the spectral voice is measured against: a
// textbook bank that computes every partial with a sine per sample, and an
// efficient one that turns every partial by one complex rotation per sample,
// in a loop the compiler vectorises.
#pragma once

#include <cstdint>
#include <vector>

namespace vorla::bench {

// Partials as frequencies in cycles per sample and amplitudes.
struct Partials {
    std::vector<double> frequency;
    std::vector<float> amplitude;
};

// `count` harmonics of `fundamental` (cycles per sample) with amplitudes 1/n,
// for each of `voices` voices detuned by a few cents from one another.
Partials HarmonicPartials(int32_t count, double fundamental, int32_t voices);

class TextbookBank {
public:
    explicit TextbookBank(const Partials& partials);
    // Adds up every partial's sine for `count` samples.
    void Process(float* out, int32_t count);

private:
    std::vector<float> m_phase;      // radians in [-pi, pi)
    std::vector<float> m_increment;  // radians per sample
    std::vector<float> m_amplitude;
};

class RotationBank {
public:
    explicit RotationBank(const Partials& partials);
    // Turns every partial once per sample and adds up their imaginary parts.
    void Process(float* out, int32_t count);

private:
    // Lanes of eight partials; the partial count is padded with silent ones.
    std::vector<float> m_re, m_im, m_turn_re, m_turn_im, m_amplitude;
};

}  // namespace vorla::bench
