// VorlaTableModule: the base of a module whose pins are a fixed table.
//
// The module class M derives from VorlaTableModule<M, kPinCount> and gives the
// kit, publicly, its pin table and the variables the pins are bound to:
//
//     static const VorlaPinText kPins[kPinCount];  // defined in module.cpp
//     VariableTable PinVariables();                // {&m_in_gate, ..., &m_out}
//
// The base answers MOD_GET_PIN_PROPERTIES from the two, entry by entry in pin
// order, and false past the last pin.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vorlamodule_base.h"
#include "vorlapin.h"

template <class M, int32_t kCount>
class VorlaTableModule : public VorlaModule_base {
public:
    // The module variable bound to each pin, in pin order; null leaves the pin
    // its own storage (an audio pin then reads its buffer from the host at open).
    using VariableTable = std::array<void*, kCount>;

    VorlaTableModule(VorlaHostCallback callback, void* host_value) : VorlaModule_base(callback, host_value) {}

    bool GetPinProperties(int32_t index, VorlaPinProperties* properties) override
    {
        if (index < 0 || index >= kCount) return false;
        const VariableTable variables = static_cast<M*>(this)->PinVariables();
        VorlaFillPinProperties(M::kPins[index], variables[static_cast<size_t>(index)], properties);
        return true;
    }
};
