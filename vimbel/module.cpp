/*
 * Binds the pins, resets the oscillator state at open, and handles a contour switch when a pin
 * status arrives. Process gathers the buffers and hands them to the chosen contour's loop, which
 * works on the shared LfoState. On a switch, OnPinStatus wraps the phase, lets the new contour set
 * itself up, and forces a fresh reading of rate and mod.
 */
#include "module.h"

#include "contours.h"
#include "lfo_controls.h"
#include "phase.h"
#include "random.h"
#include "vorlamodule_definition.h"
#include "vorlapin.h"

namespace vimbel {

// The contour list text gives the values 0 to 38 in order; entry 36 is named "off", matching
// kContourOff.
const VorlaPinText Module::kPins[kPinCount] = {
    {"sync", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"rate", DR_IN, DT_FSAMPLE, "-5", "3,-12,3,-12"},
    {"phase", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"mod", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"amt", DR_IN, DT_FSAMPLE, "10", nullptr},
    {"contour", DR_IN, DT_LIST, "0",
     "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,"
     "off,37,38"},
    {"out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
};

Module::VariableTable Module::PinVariables()
{
    // Same order as kPins and the Pin enum.
    return {&m_in_sync, &m_in_rate, &m_in_phase, &m_in_mod, &m_in_amt, &m_in_contour, &m_out};
}

void Module::FillOpeningTable()
{
    m_lfo.m_seed = 0;
    m_lfo.m_step_dir = 1;
    // Successive seeds from 0, so every refill gives the same table.
    for (double& step : m_lfo.m_table) step = FullDraw(NextSeed(m_lfo.m_seed));
}

void Module::Open()
{
    // 99 is no contour value, so the first OnPinStatus always counts as a switch.
    m_last_contour = 99;
    VorlaModule_base::Open();
    SetProcess(ProcessOf<&Module::Process>());
    LfoState& s = m_lfo;
    s.m_sample_rate = SampleRate();
    s.m_rate_scale = s.m_sample_rate / 440.0;
    FillOpeningTable();
    for (int i = 0; i < 4; ++i) {
        s.m_sub_phase[i] = 1.001;
        s.m_history[i] = 0.0;
    }
    s.m_increment = 1.0;
    s.m_rise_scale = 1.0;
    s.m_fall_scale = 1.0;
    SetMod(s, 1.0f);
    s.m_half_sign = 1;
    s.m_poll_countdown = 0;
    s.m_last_sync = vorla::dsp::kNotReadYet;
    s.m_last_rate = vorla::dsp::kNotReadYet;
    s.m_last_mod = vorla::dsp::kNotReadYet;
    GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_STREAMING);
}

void Module::OnPinStatus(VorlaPin*)
{
    const int16_t contour = m_in_contour;
    if (contour != m_last_contour) {
        // The new contour's setup then sees a phase of at most 1.
        ReducePhase(m_lfo.m_phase);
        const ContourEntry& entry = ContourFor(contour);
        if (entry.on_change != nullptr) {
            // Only contours that declare it read the phase input; the rest get 0.
            const float phase_input = entry.reads_phase_input ? GetPin(kPhase)->CurrentValue() : 0.0f;
            entry.on_change(m_lfo, m_last_contour, phase_input);
        }
        // Marks rate and mod unread and zeroes the countdown, so the next sample takes a reading.
        m_lfo.m_last_rate = vorla::dsp::kNotReadYet;
        m_lfo.m_last_mod = vorla::dsp::kNotReadYet;
        m_lfo.m_poll_countdown = 0;
        m_last_contour = contour;
    }
    GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_STREAMING);
    SetProcess(ProcessOf<&Module::Process>());
}

// The contour is chosen once per call: the host changes it only between calls.
void Module::Process(int32_t buffer_offset, int32_t sample_count)
{
    const LfoBuffers io{m_in_sync, m_in_rate, m_in_phase, m_in_mod, m_in_amt, m_out};
    ContourFor(m_in_contour).loop(m_lfo, io, buffer_offset, sample_count);
}

}  // namespace vimbel

const VorlaModuleDefinition kVorlaModuleDefinition = VorlaDefineModule<vimbel::Module>({
    "vimbel",
    "zn vimbel",
    "vimbel by the Vorla module team\n2026-12-12\n\n",
    0xDDA05DDDu,
});
