// ovenda: an attack-decay-sustain-release envelope with exponential segments.
//
// A rising gate starts the attack, a falling gate the release; "a", "d" and "r"
// set the segment times, "s" the sustain level and "amp" scales the output. Every
// segment is a geometric curve computed per sample in double precision, and a
// retrigger or release continues from the current output without a step. At rest
// the module reports its output settled and asks the host to let it sleep.
//
// The module class holds the pin table; envelope_module.h is the shell it shares
// with morvet (with the pins' variables), envelope.h does the sample work.
#pragma once

#include <cstdint>

#include "envelope.h"
#include "envelope_module.h"

namespace ovenda {

enum Pin : int32_t { kGate, kAttack, kDecay, kSustain, kRelease, kAmp, kOut, kPinCount };

class Module : public vorla::dsp::EnvelopeModule<Module, Envelope, kPinCount, kOut> {
public:
    using EnvelopeModule::EnvelopeModule;

    static const VorlaPinText kPins[kPinCount];
    VariableTable PinVariables();

    void RunEnvelope(int32_t begin, int32_t end)
    {
        m_envelope.Process({m_in_gate, SegmentInputs(), m_in_amp, m_out}, begin, end);
    }
};

}  // namespace ovenda
