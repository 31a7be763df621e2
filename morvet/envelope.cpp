// The envelope's sample work: gate edges with the level carried through the
// curves, the reading of the segment inputs, and runs of samples in one stage
// between them.
#include "envelope.h"

#include <cmath>

#include "curve.h"
#include "gate_run.h"

namespace morvet {

namespace {

using vorla::dsp::SameGate;

// Below this level a release has ended.
constexpr double kRestLevel = 0.000001;

}  // namespace

void Envelope::Init(float sample_rate)
{
    *this = Envelope{};
    m_time_scale = static_cast<float>(vorla::dsp::kEnvelopeTimeScale / static_cast<double>(sample_rate));
}

inline void Envelope::OnRisingEdge(Running& run, float ca, float cd, bool same_attack_time)
{
    if (run.level != 0.0 && run.stage > kAttackStage) {
        // The current output value, then the attack level that gives it.
        run.level = CurveShape(run.level, cd);
        if (ca != 0.0f) {
            double radicand = CurveRadicand(run.level, ca);
            // An output beyond the attack curve's reach (curve values outside
            // [-1, 1]) has no level: the curve's turning point, whose output
            // comes nearest, stands in for it.
            if (radicand < 0.0) radicand = 0.0;
            run.level = CurveRoot(radicand, ca);
        }
        // Curve values that are not finite leave no usable level: the attack
        // starts from rest rather than holding a NaN it could never complete.
        if (!std::isfinite(run.level)) run.level = 0.0;
    }
    run.stage = kAttackStage;
    run.gate_high = true;
    m_attack_span = same_attack_time ? 1.0 - run.level : 1.0;
    run.countdown.ReadNow();
}

inline void Envelope::OnFallingEdge(Running& run, float ca, float cd)
{
    // The level becomes the current output value...
    switch (run.stage) {
    case kAttackStage:
        run.level = CurveShape(run.level, ca);
        run.stage = kReleaseStart;
        break;
    case kDecayStage:
    case kSustainStage:
        run.level = CurveShape(run.level, cd);
        run.stage = kReleaseStart;
        break;
    case kReleaseStart:
    case kReleaseStage:
        run.level = CurveShape(run.level, cd);
        break;
    default:
        break;
    }
    // ...and then the release level that gives it.
    if (cd != 0.0f) run.level = CurveInverse(run.level, cd);
    // An infinite level (from curve values that are not finite) would never
    // finish its release: it rests like a level that has none.
    if (!(run.level >= kRestLevel) || std::isinf(run.level)) {
        run.stage = kIdle;
        run.level = 0.0;
    }
    run.gate_high = false;
    run.countdown.ReadNow();
}

inline int32_t Envelope::RunAttack(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop, double ca) const
{
    const double step = m_settings.attack * m_attack_span;
    do {
        const double gain = io.amp[i];
        run.level += step;
        if (run.level >= 1.0) {
            run.level = 1.0;
            run.stage = kDecayStage;
            io.out[i] = io.amp[i];
            ++i;
            break;
        }
        io.out[i] = static_cast<float>(CurveShape(run.level, ca) * gain);
        ++i;
    } while (i < stop && SameGate(io.gate, i, run.gate_high));
    return i;
}

inline int32_t Envelope::RunDecay(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop, double cd) const
{
    const double rate = m_settings.decay;
    const double sustain = m_settings.sustain;
    do {
        const double gain = io.amp[i];
        run.level -= rate;
        if (!(run.level > sustain)) {
            run.level = sustain;
            run.stage = kSustainStage;
        }
        io.out[i] = static_cast<float>(CurveShape(run.level, cd) * gain);
        ++i;
    } while (run.stage == kDecayStage && i < stop && SameGate(io.gate, i, run.gate_high));
    return i;
}

inline int32_t Envelope::RunSustain(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop, double cd) const
{
    run.level = m_settings.sustain;
    const double shape = CurveShape(run.level, cd);
    do {
        io.out[i] = static_cast<float>(shape * static_cast<double>(io.amp[i]));
        ++i;
    } while (i < stop && SameGate(io.gate, i, run.gate_high));
    return i;
}

inline int32_t Envelope::RunRelease(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop, double cd) const
{
    if (run.stage == kReleaseStart) run.stage = !(run.level >= kRestLevel) ? kIdle : kReleaseStage;
    if (run.stage == kIdle) run.level = 0.0;
    const double rate = m_settings.release;
    do {
        const double gain = io.amp[i];
        run.level -= rate;
        if (!(run.level >= kRestLevel)) {
            run.stage = kIdle;
            run.level = 0.0;
        }
        io.out[i] = static_cast<float>(CurveShape(run.level, cd) * gain);
        ++i;
    } while (run.stage == kReleaseStage && i < stop && SameGate(io.gate, i, run.gate_high));
    return i;
}

void Envelope::Process(const EnvelopeBuffers& buffers, int32_t begin, int32_t end, bool same_attack_time)
{
    const EnvelopeBuffers io = buffers;  // the pointers in registers
    if (begin >= end) return;
    // The curves are read once per call, at its first sample.
    const float ca = io.curve_attack[begin];
    const float cd = io.curve_decay[begin];
    Running run = m_run;
    for (int32_t i = begin; i < end;) {
        if ((io.gate[i] > 0.0f) != run.gate_high) {
            if (run.gate_high) OnFallingEdge(run, ca, cd);
            else OnRisingEdge(run, ca, cd, same_attack_time);
        }
        if (run.countdown.Due()) {
            m_inputs.Read(io.inputs, i, m_settings, [this](float x) { return SegmentRate(x, m_time_scale); });
            run.countdown.Restart();
        }

        // A run of samples in one stage from sample i (whose edge is handled),
        // up to the next reading, a gate edge or a change of stage.
        const int32_t stop = run.countdown.RunEnd(i, end);
        int32_t next;
        switch (run.stage) {
        case kAttackStage:
            next = RunAttack(run, io, i, stop, ca);
            break;
        case kDecayStage:
            next = RunDecay(run, io, i, stop, cd);
            break;
        case kSustainStage:
            next = RunSustain(run, io, i, stop, cd);
            break;
        case kReleaseStart:
        case kReleaseStage:
            next = RunRelease(run, io, i, stop, cd);
            break;
        default:
            next = vorla::dsp::RunSilence(io.gate, io.out, i, stop, run.gate_high);
            break;
        }
        run.countdown.Advance(next - i);
        i = next;
    }
    m_run = run;
}

}  // namespace morvet
