// The envelope's sample work: gate edges, the reading of the segment inputs, and
// runs of samples in one stage between them.
#include "envelope.h"

#include <cmath>

#include "gate_run.h"

namespace ovenda {

namespace {

using vorla::dsp::SameGate;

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

double Envelope::Factor(float x) const { return std::pow(kSegmentFall, std::pow(2.0, x * -10.0) * m_time_scale); }

inline void Envelope::OnRisingEdge(Running& run) const
{
    // The next reading waits a whole interval; a note before the first reading
    // reads at once, so it does not run on the zero factors of Init.
    if (m_inputs.ReadOnce()) run.countdown.Restart();
    else run.countdown.ReadNow();
    if (run.stage == kIdle) {
        run.level = kAttackStart;
        run.stage = kAttackStage;
    } else if (run.stage != kAttackStage) {
        run.level = kAttackStart - run.level;
        run.stage = kAttackStage;
    }
}

inline void Envelope::OnFallingEdge(Running& run) const
{
    switch (run.stage) {
    case kAttackStage:
        run.level = kAttackStart - run.level;
        run.stage = kReleaseStage;
        break;
    case kDecayStage:
        run.stage = kReleaseStage;
        break;
    case kSustainStage:
        run.level = m_settings.sustain;
        run.stage = kReleaseStage;
        break;
    default:
        break;
    }
}

inline int32_t Envelope::RunAttack(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop) const
{
    const double factor = m_settings.attack;
    do {
        io.out[i] = static_cast<float>((kAttackStart - run.level) * static_cast<double>(io.amp[i]));
        run.level *= factor;
        ++i;
        if (!(run.level > kAttackEnd)) {
            run.level = 1.0;
            run.stage = kDecayStage;
            break;
        }
    } while (i < stop && SameGate(io.gate, i, run.gate_high));
    return i;
}

inline int32_t Envelope::RunDecay(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop) const
{
    const double factor = m_settings.decay;
    const double sustain = m_settings.sustain;
    do {
        io.out[i] = static_cast<float>(run.level * static_cast<double>(io.amp[i]));
        run.level *= factor;
        ++i;
        if (!(run.level > sustain)) {
            run.level = sustain;
            run.stage = kSustainStage;
        }
        // A sustain at rest level or below ends the note with the gate still high.
        if (!(run.level > kRestLevel)) {
            run.stage = kIdle;
            run.level = 0.0;
        }
    } while (run.stage == kDecayStage && i < stop && SameGate(io.gate, i, run.gate_high));
    return i;
}

inline int32_t Envelope::RunSustain(const Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop) const
{
    const double sustain = m_settings.sustain;
    do {
        io.out[i] = static_cast<float>(sustain * static_cast<double>(io.amp[i]));
        ++i;
    } while (i < stop && SameGate(io.gate, i, run.gate_high));
    return i;
}

inline int32_t Envelope::RunRelease(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop) const
{
    const double factor = m_settings.release;
    do {
        io.out[i] = static_cast<float>(run.level * static_cast<double>(io.amp[i]));
        run.level *= factor;
        ++i;
        if (!(run.level > kRestLevel)) {
            run.stage = kIdle;
            run.level = 0.0;
            break;
        }
    } while (i < stop && SameGate(io.gate, i, run.gate_high));
    return i;
}

void Envelope::Process(const EnvelopeBuffers& buffers, int32_t begin, int32_t end)
{
    const EnvelopeBuffers io = buffers;  // the pointers in registers
    Running run = m_run;
    for (int32_t i = begin; i < end;) {
        const bool high = io.gate[i] > 0.0f;
        if (high != run.gate_high) {
            run.gate_high = high;
            if (high) OnRisingEdge(run);
            else OnFallingEdge(run);
        }
        if (run.countdown.Due()) {
            m_inputs.Read(io.inputs, i, m_settings, [this](float x) { return Factor(x); });
            run.countdown.Restart();
        }

        // A run of samples in one stage from sample i (whose edge is handled),
        // up to the next reading, a gate edge or a change of stage.
        const int32_t stop = run.countdown.RunEnd(i, end);
        int32_t next;
        switch (run.stage) {
        case kAttackStage:
            next = RunAttack(run, io, i, stop);
            break;
        case kDecayStage:
            next = RunDecay(run, io, i, stop);
            break;
        case kSustainStage:
            next = RunSustain(run, io, i, stop);
            break;
        case kReleaseStage:
            next = RunRelease(run, io, i, stop);
            break;
        default:
            next = vorla::dsp::RunSilence(io.gate, io.out, i, stop, run.gate_high);
            break;
        }
        run.countdown.Advance(next - i);
        i = next;
    }
    m_run = run;
    m_run.level += s_tiny_offset;
    s_tiny_offset = -s_tiny_offset;
}

}  // namespace ovenda
