// The envelope's sample work: gate edges, the reading of the segment inputs, and
// runs of samples in one stage between them.
#include "envelope.h"

#include <cmath>

namespace ovenda {

namespace {

// The attack's level falls from kAttackStart until it is kAttackEnd or below;
// its output, kAttackStart minus the level, rises from 0 towards 1, and the
// decay then starts at 1.
constexpr double kAttackStart = 1.02;
constexpr double kAttackEnd = 0.02;
// Decay and release end below this level (-80 dB).
constexpr double kRestLevel = 0.0001;
// A segment takes its level to this fraction of its value in its time (-40 dB).
constexpr double kSegmentFall = 0.01;

// Shared by every object of the library: added to the level at the end of each
// process call and negated, so a level never settles on a subnormal value.
double s_tiny_offset = 1e-18;

}  // namespace

void Envelope::Init(double sample_rate)
{
    *this = Envelope{};
    m_time_scale = vorla::dsp::kEnvelopeTimeScale / sample_rate;
}

double Envelope::Factor(float x) const
{
    return std::pow(kSegmentFall, std::pow(2.0, x * -10.0) * m_time_scale);
}

inline void Envelope::OnRisingEdge()
{
    m_inputs.Postpone();
    if (m_stage == kIdle) {
        m_level = kAttackStart;
        m_stage = kAttackStage;
    } else if (m_stage != kAttackStage) {
        m_level = kAttackStart - m_level;
        m_stage = kAttackStage;
    }
}

inline void Envelope::OnFallingEdge()
{
    switch (m_stage) {
    case kAttackStage:
        m_level = kAttackStart - m_level;
        m_stage = kReleaseStage;
        break;
    case kDecayStage:
        m_stage = kReleaseStage;
        break;
    case kSustainStage:
        m_level = m_settings.sustain;
        m_stage = kReleaseStage;
        break;
    default:
        break;
    }
}

// The stage functions keep the level in a local: a store to the output could
// otherwise alias the object's members and force a reload every sample.

inline int32_t Envelope::RunAttack(const EnvelopeBuffers& io, int32_t i, int32_t stop)
{
    const double factor = m_settings.attack;
    double level = m_level;
    do {
        io.out[i] = static_cast<float>((kAttackStart - level) * static_cast<double>(io.amp[i]));
        level *= factor;
        ++i;
        if (!(level > kAttackEnd)) {
            level = 1.0;
            m_stage = kDecayStage;
            break;
        }
    } while (i < stop && SameGate(io.gate, i));
    m_level = level;
    return i;
}

inline int32_t Envelope::RunDecay(const EnvelopeBuffers& io, int32_t i, int32_t stop)
{
    const double factor = m_settings.decay;
    const double sustain = m_settings.sustain;
    double level = m_level;
    int16_t stage = kDecayStage;
    do {
        io.out[i] = static_cast<float>(level * static_cast<double>(io.amp[i]));
        level *= factor;
        ++i;
        if (!(level > sustain)) {
            level = sustain;
            stage = kSustainStage;
        }
        // A sustain at rest level or below ends the note with the gate still high.
        if (!(level > kRestLevel)) {
            stage = kIdle;
            level = 0.0;
        }
    } while (stage == kDecayStage && i < stop && SameGate(io.gate, i));
    m_level = level;
    m_stage = stage;
    return i;
}

inline int32_t Envelope::RunSustain(const EnvelopeBuffers& io, int32_t i, int32_t stop) const
{
    const double sustain = m_settings.sustain;
    do {
        io.out[i] = static_cast<float>(sustain * static_cast<double>(io.amp[i]));
        ++i;
    } while (i < stop && SameGate(io.gate, i));
    return i;
}

inline int32_t Envelope::RunRelease(const EnvelopeBuffers& io, int32_t i, int32_t stop)
{
    const double factor = m_settings.release;
    double level = m_level;
    do {
        io.out[i] = static_cast<float>(level * static_cast<double>(io.amp[i]));
        level *= factor;
        ++i;
        if (!(level > kRestLevel)) {
            m_stage = kIdle;
            level = 0.0;
            break;
        }
    } while (i < stop && SameGate(io.gate, i));
    m_level = level;
    return i;
}

inline int32_t Envelope::RunIdle(const EnvelopeBuffers& io, int32_t i, int32_t stop) const
{
    do {
        io.out[i] = 0.0f;
        ++i;
    } while (i < stop && SameGate(io.gate, i));
    return i;
}

void Envelope::Process(const EnvelopeBuffers& io, int32_t begin, int32_t end)
{
    const auto factor = [this](float x) { return Factor(x); };
    for (int32_t i = begin; i < end;) {
        const bool high = io.gate[i] > 0.0f;
        if (high != m_gate_high) {
            m_gate_high = high;
            if (high)
                OnRisingEdge();
            else
                OnFallingEdge();
        }
        m_inputs.Poll(io.inputs, i, m_settings, factor);

        // A run of samples in one stage from sample i (whose edge is handled),
        // up to the next reading, a gate edge or a change of stage.
        const int32_t stop = m_inputs.RunEnd(i, end);
        int32_t next;
        switch (m_stage) {
        case kAttackStage:
            next = RunAttack(io, i, stop);
            break;
        case kDecayStage:
            next = RunDecay(io, i, stop);
            break;
        case kSustainStage:
            next = RunSustain(io, i, stop);
            break;
        case kReleaseStage:
            next = RunRelease(io, i, stop);
            break;
        default:
            next = RunIdle(io, i, stop);
            break;
        }
        m_inputs.Advance(next - i);
        i = next;
    }
    m_level += s_tiny_offset;
    s_tiny_offset = -s_tiny_offset;
}

}  // namespace ovenda
