// The envelope's sample loop: gate edges, input reading, the five stages, and the
// idle variant that counts down to a sleep request.
#include <cmath>

#include "module.h"
#include "vorlapin.h"

namespace ovenda {

namespace {

// Shared by every object of the library: added to the level at the end of each
// process call and negated, so a level never settles on a subnormal value.
double s_tiny_offset = 1e-18;

// The inputs a, d, s and r are read every this many samples.
constexpr int16_t kPollSamples = 4;

// A float comparison in which a NaN counts as equal.
inline bool Differs(float x, float last) { return x < last || x > last; }

}  // namespace

double Module::Factor(float x) const
{
    return std::pow(0.01, std::pow(2.0, x * -10.0) * m_time_scale);
}

void Module::ReadInputs(float a, float d, float s, float r)
{
    if (Differs(a, m_last_attack)) {
        m_attack_factor = Factor(a);
        m_last_attack = a;
    }
    if (Differs(d, m_last_decay)) {
        m_decay_factor = Factor(d);
        m_last_decay = d;
    }
    if (Differs(s, m_last_sustain)) {
        m_sustain = s;
        if (m_sustain > 1.0) m_sustain = 1.0;
        else if (!(m_sustain >= 0.0)) m_sustain = 0.0;
        m_last_sustain = s;
    }
    if (Differs(r, m_last_release)) {
        m_release_factor = Factor(r);
        m_last_release = r;
    }
    m_poll_countdown = kPollSamples;
    m_inputs_read = true;
}

void Module::EnvelopeProcess(int32_t buffer_offset, int32_t sample_count)
{
    const float* const gate = m_in_gate;
    const float* const amp = m_in_amp;
    float* const out = m_out;
    // The running state stays in locals through the loop (a store to the output
    // could otherwise alias the float members); the members are written back
    // after the loop and read again only after an input reading.
    double level = m_level;
    int16_t stage = m_stage;
    bool gate_high = m_last_gate > 0.0f;
    int16_t poll = m_poll_countdown;
    double attack_factor = m_attack_factor;
    double decay_factor = m_decay_factor;
    double sustain = m_sustain;
    double release_factor = m_release_factor;
    // The last readings: a reading that finds all four unchanged only restarts
    // the countdown, without the call.
    float last_attack = m_last_attack;
    float last_decay = m_last_decay;
    float last_sustain = m_last_sustain;
    float last_release = m_last_release;
    bool inputs_read = m_inputs_read;

    const int32_t end = buffer_offset + sample_count;
    for (int32_t i = buffer_offset; i < end;) {
        const bool high = gate[i] > 0.0f;
        if (high != gate_high) {
            gate_high = high;
            if (high) {
                // A first edge before any reading reads the inputs now, so the
                // note does not run on the zero factors of open.
                poll = inputs_read ? kPollSamples : 0;
                if (stage == kIdle) {
                    level = 1.02;
                    stage = kAttackStage;
                } else if (stage != kAttackStage) {
                    level = 1.02 - level;
                    stage = kAttackStage;
                }
            } else {
                switch (stage) {
                case kAttackStage:
                    level = 1.02 - level;
                    stage = kReleaseStage;
                    break;
                case kDecayStage:
                    stage = kReleaseStage;
                    break;
                case kSustainStage:
                    level = sustain;
                    stage = kReleaseStage;
                    break;
                default:
                    break;
                }
            }
        }

        if (poll == 0) {
            const float a = m_in_attack[i], d = m_in_decay[i], s = m_in_sustain[i], r = m_in_release[i];
            if (inputs_read && !Differs(a, last_attack) && !Differs(d, last_decay) && !Differs(s, last_sustain) &&
                !Differs(r, last_release)) {
                poll = kPollSamples;
            } else {
                ReadInputs(a, d, s, r);
                poll = m_poll_countdown;
                attack_factor = m_attack_factor;
                decay_factor = m_decay_factor;
                sustain = m_sustain;
                release_factor = m_release_factor;
                last_attack = m_last_attack;
                last_decay = m_last_decay;
                last_sustain = m_last_sustain;
                last_release = m_last_release;
                inputs_read = true;
            }
        }

        // A run of samples in one stage from sample i (whose edge is handled),
        // up to the next reading, a gate edge or a change of stage.
        const int32_t start = i;
        const int32_t stop = end - i > poll ? i + poll : end;
        switch (stage) {
        case kAttackStage:
            do {
                out[i] = static_cast<float>((1.02 - level) * static_cast<double>(amp[i]));
                level *= attack_factor;
                ++i;
                if (!(level > 0.02)) {
                    level = 1.0;
                    stage = kDecayStage;
                    break;
                }
            } while (i < stop && (gate[i] > 0.0f) == gate_high);
            break;
        case kDecayStage:
            do {
                out[i] = static_cast<float>(level * static_cast<double>(amp[i]));
                level *= decay_factor;
                ++i;
                if (!(level > sustain)) {
                    level = sustain;
                    stage = kSustainStage;
                }
                if (!(level > 0.0001)) {
                    stage = kIdle;
                    level = 0.0;
                }
            } while (stage == kDecayStage && i < stop && (gate[i] > 0.0f) == gate_high);
            break;
        case kSustainStage:
            do {
                out[i] = static_cast<float>(sustain * static_cast<double>(amp[i]));
                ++i;
            } while (i < stop && (gate[i] > 0.0f) == gate_high);
            break;
        case kReleaseStage:
            do {
                out[i] = static_cast<float>(level * static_cast<double>(amp[i]));
                level *= release_factor;
                ++i;
                if (!(level > 0.0001)) {
                    stage = kIdle;
                    level = 0.0;
                    break;
                }
            } while (i < stop && (gate[i] > 0.0f) == gate_high);
            break;
        default:
            do {
                out[i] = 0.0f;
                ++i;
            } while (i < stop && (gate[i] > 0.0f) == gate_high);
            break;
        }
        poll = static_cast<int16_t>(poll - (i - start));
    }
    m_level = level;
    m_stage = stage;
    m_poll_countdown = poll;
    if (sample_count > 0) m_last_gate = gate[end - 1];

    if (m_stage == kIdle && m_prev_stage == kIdle) {
        GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_CHANGED_ONCE);
        m_sleep_countdown = BlockSize();
        SetProcess(ProcessOf<&Module::IdleProcess>());
    }
    m_prev_stage = m_stage;
    m_level += s_tiny_offset;
    s_tiny_offset = -s_tiny_offset;
}

void Module::IdleProcess(int32_t buffer_offset, int32_t sample_count)
{
    EnvelopeProcess(buffer_offset, sample_count);
    m_sleep_countdown -= sample_count;
    if (m_sleep_countdown <= 0) Sleep();
}

}  // namespace ovenda
