// morvet: an attack-decay-sustain-release envelope with straight segments that
// two curve inputs bend into quadratic shapes.
//
// A rising gate starts the attack, a falling gate the release; "a", "d" and "r"
// set the segment times, "s" the sustain level, "amp" scales the output, "curve a"
// bends the attack and "curve d" the decay and release. A retrigger or a release
// continues from the current output value by converting the level through the
// curves and their inverse. The "mode" list chooses how a picked-up attack is
// timed (0, 1: constant rate; 2, 3: constant time) and whether the module may
// sleep at rest (modes 1 and 3).
//
// The module class holds the pin table, the curves and the mode;
// envelope_module.h is the shell it shares with ovenda (with the variables of
// the pins both have), envelope.h does the sample work.
#pragma once

#include <cstdint>

#include "envelope.h"
#include "envelope_module.h"

namespace morvet {

enum Pin : int32_t {
    kGate,
    kAttack,
    kDecay,
    kSustain,
    kRelease,
    kAmp,
    kCurveAttack,
    kCurveDecay,
    kMode,
    kOut,
    kPinCount
};

class Module : public vorla::dsp::EnvelopeModule<Module, Envelope, kPinCount, kOut> {
public:
    using EnvelopeModule::EnvelopeModule;

    static const VorlaPinText kPins[kPinCount];
    VariableTable PinVariables();

    // Modes 2 and 3 give every attack the same time.
    void RunEnvelope(int32_t begin, int32_t end)
    {
        const EnvelopeBuffers io = {m_in_gate, SegmentInputs(), m_in_amp, m_in_curve_attack, m_in_curve_decay, m_out};
        m_envelope.Process(io, begin, end, (m_mode >> 1) != 0);
    }
    // Modes 1 and 3 may sleep.
    bool MaySleep() const { return (m_mode & 1) != 0; }
    static constexpr bool kOpensAtRest = true;

private:
    // Pin variables of morvet's own pins, written by the host.
    float* m_in_curve_attack = nullptr;
    float* m_in_curve_decay = nullptr;
    int16_t m_mode = 0;  // "mode" list value, 0 to 3
};

}  // namespace morvet
