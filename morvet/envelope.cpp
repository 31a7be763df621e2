// The envelope's sample loop: gate edges with the level carried through the
// curves, input reading every fourth sample, the six stages, and the idle variant
// that counts down to a sleep request.
#include <cmath>

#include "curve.h"
#include "module.h"
#include "vorlapin.h"

namespace morvet {

namespace {

// Below this level a release has ended.
constexpr double kRestLevel = 0.000001;

// The inputs a, d, s and r are read every this many samples.
constexpr int16_t kPollSamples = 4;

// A float comparison in which a NaN counts as equal.
inline bool Differs(float x, float last) { return x < last || x > last; }

}  // namespace

void Module::OnRisingEdge(float ca, float cd)
{
    if (m_level != 0.0 && m_stage > kAttackStage) {
        // The current output value, then the attack level that gives it.
        m_level = CurveShape(m_level, cd);
        if (ca != 0.0f) {
            m_curve_scratch = ca;
            double radicand = CurveRadicand(m_level, ca);
            // An output beyond the attack curve's reach (curve values outside
            // [-1, 1]) has no level: the curve's turning point, whose output
            // comes nearest, stands in for it.
            if (radicand < 0.0) radicand = 0.0;
            m_level = CurveRoot(radicand, ca);
        }
        // Curve values that are not finite leave no usable level: the attack
        // starts from rest rather than holding a NaN it could never complete.
        if (!std::isfinite(m_level)) m_level = 0.0;
    }
    m_stage = kAttackStage;
    m_gate_high = true;
    // Modes 2 and 3 stretch the step so that every attack takes the same time.
    m_attack_span = (m_mode >> 1) != 0 ? 1.0 - m_level : 1.0;
    m_poll_countdown = 0;
}

void Module::OnFallingEdge(float ca, float cd)
{
    // The level becomes the current output value...
    switch (m_stage) {
    case kAttackStage:
        m_level = CurveShape(m_level, ca);
        m_stage = kReleaseStart;
        break;
    case kDecayStage:
    case kSustainStage:
        m_level = CurveShape(m_level, cd);
        m_stage = kReleaseStart;
        break;
    case kReleaseStart:
    case kReleaseStage:
        m_level = CurveShape(m_level, cd);
        break;
    default:
        break;
    }
    // ...and then the release level that gives it.
    if (cd != 0.0f) {
        m_curve_scratch = cd;
        m_level = CurveInverse(m_level, cd);
    }
    // An infinite level (from curve values that are not finite) would never
    // finish its release: it rests like a level that has none.
    if (!(m_level >= kRestLevel) || std::isinf(m_level)) {
        m_stage = kIdle;
        m_level = 0.0;
    }
    m_gate_high = false;
    m_poll_countdown = 0;
}

void Module::ReadInputs(float a, float d, float s, float r)
{
    if (Differs(a, m_last_attack)) {
        m_last_attack = a;
        m_attack_rate = SegmentRate(a, m_time_scale);
    }
    if (Differs(d, m_last_decay)) {
        m_last_decay = d;
        m_decay_rate = SegmentRate(d, m_time_scale);
    }
    if (Differs(s, m_last_sustain)) {
        m_last_sustain = s;
        m_sustain = s > 1.0f ? 1.0 : !(s >= 0.0f) ? 0.0 : s;
    }
    if (Differs(r, m_last_release)) {
        m_last_release = r;
        m_release_rate = SegmentRate(r, m_time_scale);
    }
    m_poll_countdown = kPollSamples;
}

void Module::RunSamples(int32_t buffer_offset, int32_t sample_count)
{
    // The curves are read once per call, at its first sample.
    const float ca = m_in_curve_attack[buffer_offset];
    const float cd = m_in_curve_decay[buffer_offset];
    const float* const gate = m_in_gate;
    const float* const amp = m_in_amp;
    float* const out = m_out;
    // The running state stays in locals through the loop; it goes through the
    // members only around the rare gate edges.
    double level = m_level;
    uint16_t stage = m_stage;
    int16_t poll = m_poll_countdown;
    bool high = m_gate_high;
    // The last readings: a reading that finds all four unchanged only restarts
    // the countdown, without the call.
    float last_attack = m_last_attack;
    float last_decay = m_last_decay;
    float last_sustain = m_last_sustain;
    float last_release = m_last_release;

    const int32_t end = buffer_offset + sample_count;
    for (int32_t i = buffer_offset; i < end;) {
        if ((gate[i] > 0.0f) != high) {
            m_level = level;
            m_stage = stage;
            if (high)
                OnFallingEdge(ca, cd);
            else
                OnRisingEdge(ca, cd);
            level = m_level;
            stage = m_stage;
            high = m_gate_high;
            poll = m_poll_countdown;
        }
        if (poll == 0) {
            const float a = m_in_attack[i], d = m_in_decay[i], s = m_in_sustain[i], r = m_in_release[i];
            if (!Differs(a, last_attack) && !Differs(d, last_decay) && !Differs(s, last_sustain) &&
                !Differs(r, last_release)) {
                poll = kPollSamples;
            } else {
                ReadInputs(a, d, s, r);
                poll = m_poll_countdown;
                last_attack = m_last_attack;
                last_decay = m_last_decay;
                last_sustain = m_last_sustain;
                last_release = m_last_release;
            }
        }

        // A run of samples in one stage from sample i (whose edge is handled),
        // up to the next reading, a gate edge or a change of stage.
        const int32_t start = i;
        const int32_t stop = end - i > poll ? i + poll : end;
        switch (stage) {
        case kAttackStage: {
            const double step = m_attack_rate * m_attack_span;
            do {
                const double gain = amp[i];
                level += step;
                if (level >= 1.0) {
                    level = 1.0;
                    stage = kDecayStage;
                    out[i] = amp[i];
                    ++i;
                    break;
                }
                out[i] = static_cast<float>(CurveShape(level, ca) * gain);
                ++i;
            } while (i < stop && (gate[i] > 0.0f) == high);
            break;
        }
        case kDecayStage: {
            const double rate = m_decay_rate;
            const double sustain = m_sustain;
            do {
                const double gain = amp[i];
                level -= rate;
                if (!(level > sustain)) {
                    level = sustain;
                    stage = kSustainStage;
                }
                out[i] = static_cast<float>(CurveShape(level, cd) * gain);
                ++i;
            } while (stage == kDecayStage && i < stop && (gate[i] > 0.0f) == high);
            break;
        }
        case kSustainStage: {
            level = m_sustain;
            const double shape = CurveShape(level, cd);
            do {
                out[i] = static_cast<float>(shape * static_cast<double>(amp[i]));
                ++i;
            } while (i < stop && (gate[i] > 0.0f) == high);
            break;
        }
        case kReleaseStart:
        case kReleaseStage: {
            if (stage == kReleaseStart) stage = !(level >= kRestLevel) ? kIdle : kReleaseStage;
            if (stage == kIdle) level = 0.0;
            const double rate = m_release_rate;
            do {
                const double gain = amp[i];
                level -= rate;
                if (!(level >= kRestLevel)) {
                    stage = kIdle;
                    level = 0.0;
                }
                out[i] = static_cast<float>(CurveShape(level, cd) * gain);
                ++i;
            } while (stage == kReleaseStage && i < stop && (gate[i] > 0.0f) == high);
            break;
        }
        default:
            do {
                out[i] = 0.0f;
                ++i;
            } while (i < stop && (gate[i] > 0.0f) == high);
            break;
        }
        poll = static_cast<int16_t>(poll - (i - start));
    }

    m_level = level;
    m_stage = stage;
    m_poll_countdown = poll;
}

void Module::EnvelopeProcess(int32_t buffer_offset, int32_t sample_count)
{
    if (sample_count > 0) RunSamples(buffer_offset, sample_count);

    if (m_stage == kIdle && m_prev_stage == kIdle && (m_mode & 1) != 0) {
        GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_CHANGED_ONCE);
        m_sleep_countdown = BlockSize();
        SetProcess(ProcessOf<&Module::IdleProcess>());
    }
    m_prev_stage = m_stage;
}

void Module::IdleProcess(int32_t buffer_offset, int32_t sample_count)
{
    EnvelopeProcess(buffer_offset, sample_count);
    m_sleep_countdown -= sample_count;
    if (m_sleep_countdown <= 0) Sleep();
}

}  // namespace morvet
