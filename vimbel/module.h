// vimbel: a low-frequency oscillator with 38 contours and "off".
//
// A rising "sync" restarts the oscillator at the "phase" input (or, for the
// random contours, re-seeds their random course from it); "rate" sets the speed
// (440 * 2^(10 * rate - 5) Hz), "mod" shapes the contour, "amt" scales the output
// and "contour" chooses among the shapes. The module never sleeps: its output
// is reported streaming whatever the inputs do.
#pragma once

#include <cstdint>

#include "lfo_state.h"
#include "vorlamodule_table.h"

namespace vimbel {

enum Pin : int32_t { kSync, kRate, kPhase, kMod, kAmt, kContour, kOut, kPinCount };

class Module : public VorlaTableModule<Module, kPinCount> {
public:
    using VorlaTableModule::VorlaTableModule;

    static const VorlaPinText kPins[kPinCount];
    VariableTable PinVariables();

    void OnPinStatus(VorlaPin* pin) override;
    void Open() override;

private:
    void Process(int32_t buffer_offset, int32_t sample_count);
    // Fills the step table from seed 0, as after open.
    void FillOpeningTable();

    float* m_in_sync = nullptr;
    float* m_in_rate = nullptr;
    float* m_in_phase = nullptr;
    float* m_in_mod = nullptr;
    float* m_in_amt = nullptr;
    int16_t m_in_contour = 0;
    float* m_out = nullptr;

    int16_t m_last_contour = 99;  // contour last handled by OnPinStatus
    LfoState m_lfo;
};

}  // namespace vimbel
