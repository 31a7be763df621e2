// The envelope's sample work: gate edges with the level carried through the
// curves, the reading of the segment inputs, and runs of samples in one stage
// between them.
#include "envelope.h"

#include <cmath>

#include "curve.h"

namespace morvet {

namespace {

// Below this level a release has ended.
constexpr double kRestLevel = 0.000001;

}  // namespace

void Envelope::Init(float sample_rate)
{
    *this = Envelope{};
    m_time_scale = static_cast<float>(vorla::dsp::kEnvelopeTimeScale / static_cast<double>(sample_rate));
}

inline void Envelope::OnRisingEdge(float ca, float cd, bool same_attack_time)
{
    if (m_level != 0.0 && m_stage > kAttackStage) {
        // The current output value, then the attack level that gives it.
        m_level = CurveShape(m_level, cd);
        if (ca != 0.0f) {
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
    m_attack_span = same_attack_time ? 1.0 - m_level : 1.0;
    m_inputs.ReadNow();
}

inline void Envelope::OnFallingEdge(float ca, float cd)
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
    if (cd != 0.0f) m_level = CurveInverse(m_level, cd);
    // An infinite level (from curve values that are not finite) would never
    // finish its release: it rests like a level that has none.
    if (!(m_level >= kRestLevel) || std::isinf(m_level)) {
        m_stage = kIdle;
        m_level = 0.0;
    }
    m_gate_high = false;
    m_inputs.ReadNow();
}

// The stage functions keep the level in a local: a store to the output could
// otherwise alias the object's members and force a reload every sample.

inline int32_t Envelope::RunAttack(const EnvelopeBuffers& io, int32_t i, int32_t stop, float ca)
{
    const double step = m_settings.attack * m_attack_span;
    double level = m_level;
    do {
        const double gain = io.amp[i];
        level += step;
        if (level >= 1.0) {
            level = 1.0;
            m_stage = kDecayStage;
            io.out[i] = io.amp[i];
            ++i;
            break;
        }
        io.out[i] = static_cast<float>(CurveShape(level, ca) * gain);
        ++i;
    } while (i < stop && SameGate(io.gate, i));
    m_level = level;
    return i;
}

inline int32_t Envelope::RunDecay(const EnvelopeBuffers& io, int32_t i, int32_t stop, float cd)
{
    const double rate = m_settings.decay;
    const double sustain = m_settings.sustain;
    double level = m_level;
    uint16_t stage = kDecayStage;
    do {
        const double gain = io.amp[i];
        level -= rate;
        if (!(level > sustain)) {
            level = sustain;
            stage = kSustainStage;
        }
        io.out[i] = static_cast<float>(CurveShape(level, cd) * gain);
        ++i;
    } while (stage == kDecayStage && i < stop && SameGate(io.gate, i));
    m_level = level;
    m_stage = stage;
    return i;
}

inline int32_t Envelope::RunSustain(const EnvelopeBuffers& io, int32_t i, int32_t stop, float cd)
{
    m_level = m_settings.sustain;
    const double shape = CurveShape(m_level, cd);
    do {
        io.out[i] = static_cast<float>(shape * static_cast<double>(io.amp[i]));
        ++i;
    } while (i < stop && SameGate(io.gate, i));
    return i;
}

inline int32_t Envelope::RunRelease(const EnvelopeBuffers& io, int32_t i, int32_t stop, float cd)
{
    double level = m_level;
    uint16_t stage = m_stage;
    if (stage == kReleaseStart) stage = !(level >= kRestLevel) ? kIdle : kReleaseStage;
    if (stage == kIdle) level = 0.0;
    const double rate = m_settings.release;
    do {
        const double gain = io.amp[i];
        level -= rate;
        if (!(level >= kRestLevel)) {
            stage = kIdle;
            level = 0.0;
        }
        io.out[i] = static_cast<float>(CurveShape(level, cd) * gain);
        ++i;
    } while (stage == kReleaseStage && i < stop && SameGate(io.gate, i));
    m_level = level;
    m_stage = stage;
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

void Envelope::Process(const EnvelopeBuffers& io, int32_t begin, int32_t end, bool same_attack_time)
{
    if (begin >= end) return;
    // The curves are read once per call, at its first sample.
    const float ca = io.curve_attack[begin];
    const float cd = io.curve_decay[begin];
    const auto rate = [this](float x) { return SegmentRate(x, m_time_scale); };
    for (int32_t i = begin; i < end;) {
        if ((io.gate[i] > 0.0f) != m_gate_high) {
            if (m_gate_high)
                OnFallingEdge(ca, cd);
            else
                OnRisingEdge(ca, cd, same_attack_time);
        }
        m_inputs.Poll(io.inputs, i, m_settings, rate);

        // A run of samples in one stage from sample i (whose edge is handled),
        // up to the next reading, a gate edge or a change of stage.
        const int32_t stop = m_inputs.RunEnd(i, end);
        int32_t next;
        switch (m_stage) {
        case kAttackStage:
            next = RunAttack(io, i, stop, ca);
            break;
        case kDecayStage:
            next = RunDecay(io, i, stop, cd);
            break;
        case kSustainStage:
            next = RunSustain(io, i, stop, cd);
            break;
        case kReleaseStart:
        case kReleaseStage:
            next = RunRelease(io, i, stop, cd);
            break;
        default:
            next = RunIdle(io, i, stop);
            break;
        }
        m_inputs.Advance(next - i);
        i = next;
    }
}

}  // namespace morvet
