// The four segment inputs of an attack-decay-sustain-release envelope: attack
// time "a", decay time "d", sustain level "s" and release time "r". Both
// envelopes read them every fourth sample (ReadingCountdown) and convert only
// what changed since the last reading (SegmentInputs).
#pragma once

#include <cstdint>

#include "input_reading.h"

namespace vorla::dsp {

// 2^(20/3) = 101.59366732596477 (2^6.6667): the envelopes' time scale. A segment
// at time input x runs its course in 2^(10·x) / 2^(20/3) seconds: 9.84 ms at 0,
// twice as long for every 0.1 more, 0.955 s at the decay default 0.66.
constexpr double kEnvelopeTimeScale = 101.59366732596477;

// Samples from one reading of the segment inputs to the next.
constexpr int16_t kSegmentReadingInterval = 4;

// The host's buffers of the four inputs, lent for one process call.
struct SegmentBuffers {
    const float* attack;   // "a", a time
    const float* decay;    // "d", a time
    const float* sustain;  // "s", a level
    const float* release;  // "r", a time
};

// What the four inputs set, owned by the envelope. The steps are per sample; the
// envelope says what a step is (a factor, a rate) and converts a time input to it.
struct SegmentSettings {
    double attack = 0.0;   // step of the attack
    double decay = 0.0;    // step of the decay
    double sustain = 0.0;  // sustain level, clamped to [0, 1]
    double release = 0.0;  // step of the release
};

// Sustain input to level: clamped to [0, 1], a NaN read as 0.
inline double SustainLevel(float s) { return s > 1.0f ? 1.0 : !(s >= 0.0f) ? 0.0 : s; }

// Samples until the next reading of the segment inputs. An envelope keeps it
// with the state its sample loop holds in locals.
struct ReadingCountdown {
    int16_t samples = 0;  // 0: the next sample reads

    bool Due() const { return samples == 0; }
    // The end of the run of samples from sample `i` on that the current settings
    // serve: the sample of the next reading, or `end`.
    int32_t RunEnd(int32_t i, int32_t end) const { return end - i > samples ? i + samples : end; }
    // `count` samples from the run are done.
    void Advance(int32_t count) { samples = static_cast<int16_t>(samples - count); }
    // The next reading comes at once, or after a whole interval.
    void ReadNow() { samples = 0; }
    void Restart() { samples = kSegmentReadingInterval; }
};

// The last readings. Threading: used by the process calls of one module
// object, one at a time.
class SegmentInputs {
public:
    // False until the first reading: it converts every input.
    bool ReadOnce() const { return m_read; }

    // Reads the inputs at sample `i` into `settings`: every input that differs
    // from its last reading, a time x as `step_of(x)`.
    template <class StepOf>
    void Read(const SegmentBuffers& in, int32_t i, SegmentSettings& settings, StepOf step_of)
    {
        const float a = in.attack[i], d = in.decay[i], s = in.sustain[i], r = in.release[i];
        if (Differs(a, m_last_attack)) {
            m_last_attack = a;
            settings.attack = step_of(a);
        }
        if (Differs(d, m_last_decay)) {
            m_last_decay = d;
            settings.decay = step_of(d);
        }
        if (Differs(s, m_last_sustain)) {
            m_last_sustain = s;
            settings.sustain = SustainLevel(s);
        }
        if (Differs(r, m_last_release)) {
            m_last_release = r;
            settings.release = step_of(r);
        }
        m_read = true;
    }

private:
    float m_last_attack = kNotReadYet;   // "a" at the last reading
    float m_last_decay = kNotReadYet;    // "d" at the last reading
    float m_last_sustain = kNotReadYet;  // "s" at the last reading
    float m_last_release = kNotReadYet;  // "r" at the last reading
    bool m_read = false;                 // true once a reading has been made
};

}  // namespace vorla::dsp
