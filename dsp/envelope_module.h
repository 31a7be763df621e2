// The module shell of the envelope modules (ovenda, morvet): opening, waking on
// an input status change, and coming to rest.
//
// While the envelope moves, EnvelopeProcess runs it and the output is reported
// streaming. Once it has been idle at the end of two calls in a row (and the
// module allows sleeping), the output is reported settled, IdleProcess takes
// over and, after a block's worth of samples, asks the host to sleep. Any
// input status change reports the output streaming and installs
// EnvelopeProcess again.
//
// The shell holds the variables of the pins every envelope has ("gate", "a",
// "d", "s", "r", "amp" and "out"). The module class M derives from
// EnvelopeModule<M, Envelope, kPinCount, kOutPin> and gives, besides its pin
// table (VorlaTableModule) and the variables of its other pins:
//
//     void RunEnvelope(int32_t begin, int32_t end);  // m_envelope over samples begin to end - 1
//
// and, where the defaults below do not fit, hides them with its own
//
//     bool MaySleep() const;                 // whether the envelope at rest may sleep now
//     static constexpr bool kOpensAtRest;    // whether the call before the first counts as idle
#pragma once

#include <cstdint>

#include "rest_countdown.h"
#include "segment_inputs.h"
#include "vorlamodule_table.h"
#include "vorlapin.h"

namespace vorla::dsp {

template <class M, class Envelope, int32_t kPinCount, int32_t kOutPin>
class EnvelopeModule : public VorlaTableModule<M, kPinCount> {
public:
    EnvelopeModule(VorlaHostCallback callback, void* host_value) : VorlaTableModule<M, kPinCount>(callback, host_value)
    {}

    void Open() override
    {
        VorlaModule_base::Open();
        this->SetProcess(VorlaModule_base::ProcessOf<&EnvelopeModule::EnvelopeProcess>());
        m_envelope.Init(this->SampleRate());
        m_rest.Init(M::kOpensAtRest);
        this->GetPin(kOutPin)->TransmitStatus(this->SampleClock(), STATUS_STREAMING);
    }

    // Any input status change wakes the module; a new setting takes effect in
    // the next process call.
    void OnPinStatus(VorlaPin*) override
    {
        this->GetPin(kOutPin)->TransmitStatus(this->SampleClock(), STATUS_STREAMING);
        this->SetProcess(VorlaModule_base::ProcessOf<&EnvelopeModule::EnvelopeProcess>());
    }

    // Defaults: the module always sleeps at rest, and the call before the first
    // counts as one the envelope ended in motion.
    bool MaySleep() const { return true; }
    static constexpr bool kOpensAtRest = false;

protected:
    // The buffers of "a", "d", "s" and "r" for the envelope.
    SegmentBuffers SegmentInputs() const { return {m_in_attack, m_in_decay, m_in_sustain, m_in_release}; }

    Envelope m_envelope;

    // Pin variables of the pins every envelope has, written by the host.
    float* m_in_gate = nullptr;
    float* m_in_attack = nullptr;
    float* m_in_decay = nullptr;
    float* m_in_sustain = nullptr;
    float* m_in_release = nullptr;
    float* m_in_amp = nullptr;
    float* m_out = nullptr;

private:
    // The envelope over the call's samples; at rest, when the module may sleep,
    // reports the output settled and installs IdleProcess.
    void EnvelopeProcess(int32_t buffer_offset, int32_t sample_count)
    {
        M& module = static_cast<M&>(*this);
        module.RunEnvelope(buffer_offset, buffer_offset + sample_count);
        if (m_rest.Rested(m_envelope.Idle()) && module.MaySleep()) {
            this->GetPin(kOutPin)->TransmitStatus(this->SampleClock(), STATUS_CHANGED_ONCE);
            m_rest.Start(this->BlockSize());
            this->SetProcess(VorlaModule_base::ProcessOf<&EnvelopeModule::IdleProcess>());
        }
    }

    // EnvelopeProcess, then asks to sleep once a block's worth of samples has
    // passed at rest.
    void IdleProcess(int32_t buffer_offset, int32_t sample_count)
    {
        EnvelopeProcess(buffer_offset, sample_count);
        if (m_rest.Elapsed(sample_count)) this->Sleep();
    }

    RestCountdown m_rest;
};

}  // namespace vorla::dsp
