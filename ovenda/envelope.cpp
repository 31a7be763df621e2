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
    m_poll_countdown = 4;
    m_inputs_read = true;
}

void Module::EnvelopeProcess(int32_t buffer_offset, int32_t sample_count)
{
    for (int32_t i = buffer_offset, end = buffer_offset + sample_count; i < end; ++i) {
        const float gate = m_in_gate[i];
        const double amp = m_in_amp[i];

        if (gate > 0.0f && !(m_last_gate > 0.0f)) {
            // A first edge before any reading reads the inputs now, so the note
            // does not run on the zero factors of open.
            m_poll_countdown = m_inputs_read ? 4 : 0;
            if (m_stage == kIdle) {
                m_level = 1.02;
                m_stage = kAttackStage;
            } else if (m_stage != kAttackStage) {
                m_level = 1.02 - m_level;
                m_stage = kAttackStage;
            }
        } else if (!(gate > 0.0f) && m_last_gate > 0.0f) {
            switch (m_stage) {
            case kAttackStage:
                m_level = 1.02 - m_level;
                m_stage = kReleaseStage;
                break;
            case kDecayStage:
                m_stage = kReleaseStage;
                break;
            case kSustainStage:
                m_level = m_sustain;
                m_stage = kReleaseStage;
                break;
            default:
                break;
            }
        }
        m_last_gate = gate;

        if (m_poll_countdown == 0)
            ReadInputs(m_in_attack[i], m_in_decay[i], m_in_sustain[i], m_in_release[i]);
        --m_poll_countdown;

        switch (m_stage) {
        case kAttackStage:
            m_out[i] = static_cast<float>((1.02 - m_level) * amp);
            m_level *= m_attack_factor;
            if (!(m_level > 0.02)) {
                m_level = 1.0;
                m_stage = kDecayStage;
            }
            break;
        case kDecayStage:
            m_out[i] = static_cast<float>(m_level * amp);
            m_level *= m_decay_factor;
            if (!(m_level > m_sustain)) {
                m_level = m_sustain;
                m_stage = kSustainStage;
            }
            if (!(m_level > 0.0001)) {
                m_stage = kIdle;
                m_level = 0.0;
            }
            break;
        case kSustainStage:
            m_out[i] = static_cast<float>(m_sustain * amp);
            break;
        case kReleaseStage:
            m_out[i] = static_cast<float>(m_level * amp);
            m_level *= m_release_factor;
            if (!(m_level > 0.0001)) {
                m_stage = kIdle;
                m_level = 0.0;
            }
            break;
        default:
            m_out[i] = 0.0f;
            break;
        }
    }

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
