// VorlaPin: one of a module's connections in the host's patch.
//
// Bound at open to the module variable the pin was described with (or to its own
// storage), a pin carries status in both directions: TransmitStatus reports an
// output's status to the host, SetStatus takes an input's new status from the host
// and notifies the module. Sample loops never go through pins; they use the
// module's own variables.
#pragma once

#include <cstdint>

#include "vorla_abi.h"

class VorlaModule_base;

// A pin as a module's pin table describes it; the variable is given apart.
struct VorlaPinText {
    const char* name;
    int32_t direction;          // DR_IN or DR_OUT
    int32_t datatype;           // DT_ code
    const char* default_value;  // default text, or null for none
    const char* extra_text;     // list or range text, or null for none
};

// Writes a pin table entry and its variable into a pin record. Only the fields
// the pin has are written: a missing default or extra text, the flags and the
// reserved word keep what the record holds.
void VorlaFillPinProperties(const VorlaPinText& pin, void* variable, VorlaPinProperties* properties);

class VorlaPin {
public:
    VorlaPin() = default;
    VorlaPin(const VorlaPin&) = delete;
    VorlaPin& operator=(const VorlaPin&) = delete;
    virtual ~VorlaPin();

    // Binds the pin (called by the kit's Open only).
    void Init(VorlaModule_base* module, int32_t index, int32_t datatype, void* variable);
    // Reports an output's status to the host, effective at `sample_clock`.
    void TransmitStatus(int32_t sample_clock, int32_t status);
    // Takes the status the host reported for this input and notifies the module.
    void SetStatus(int32_t status);
    // The sample of an audio pin at the host's current sample clock.
    float CurrentValue();
    // Whether the pin has a connection in the patch.
    bool HasConnection();

    int32_t Status() const { return m_status; }
    int32_t Index() const { return m_index; }
    int32_t Datatype() const { return m_datatype; }
    void* Variable() const { return m_variable; }
    VorlaModule_base* Owner() const { return m_module; }

private:
    // The pin's own storage, used when it was described without a variable.
    union Storage {
        void* address;    // DT_FSAMPLE: the buffer address from the host
        int32_t value32;  // DT_VALUE32 (and DT_VALUE32_B in kit 2230)
        int16_t list;     // DT_LIST
        uint8_t flag;     // DT_FLAG
    };

    void* m_variable = nullptr;
    VorlaModule_base* m_module = nullptr;
    int32_t m_index = 0;
    int32_t m_status = 0;
    int32_t m_datatype = 0;
    Storage m_storage{};
};
