// The kit probe: a test-only module library built on each kit variant. The test
// configures what it describes and reads what it observed through one shared
// record, reached with the probe's extra export "probeState".
#pragma once

#include <cstdint>

#include "vorla_abi.h"

constexpr int32_t kProbeMaxPins = 16;
constexpr int32_t kProbeMaxLog = 64;

// What OnNotify does (the test sets notify_action, then sends MOD_NOTIFY).
enum ProbeAction : int32_t {
    kProbeInstallA = 0,      // SetProcess(ProcessA)
    kProbeInstallB = 1,      // SetProcess(ProcessB)
    kProbeGetPin = 2,        // GetPin(action_pin)
    kProbeCurrentValue = 3,  // GetPin(action_pin)->CurrentValue()
    kProbeTransmit = 4,      // GetPin(action_pin)->TransmitStatus(1234, 2)
    kProbeSnapshotPins = 5,  // refresh pin_status / pin info
};

struct ProbePinInfo {
    int32_t bound;  // the pin has an owner
    int32_t index;
    int32_t datatype;
    void* variable;       // the pin's variable address
    int32_t own_storage;  // the variable points into the pin object itself
    intptr_t stored;      // what the variable holds, read as a pointer-sized value
    int32_t status;
};

struct ProbeState {
    // Configuration.
    int32_t described_pins;
    int32_t datatype[kProbeMaxPins];
    int32_t direction[kProbeMaxPins];
    int32_t flags[kProbeMaxPins];
    int32_t with_variable[kProbeMaxPins];
    int32_t notify_action;
    int32_t action_pin;
    int32_t read_value_pin;  // OnPinStatus reads CurrentValue of this pin when >= 0

    // Observations.
    int32_t asked[kProbeMaxLog];
    int32_t asked_count;
    int32_t status_calls;
    int32_t status_pin[kProbeMaxLog];
    int32_t status_seen[kProbeMaxLog];
    float current_value;
    int32_t notify_calls;
    int32_t notify_index_calls;
    int32_t notify_index_last;
    int32_t message_calls;
    int32_t call_entry_calls;
    int32_t process_a_calls;
    int32_t process_b_calls;
    int32_t last_offset;
    int32_t last_count;
    float open_sample_rate;
    int32_t open_block_size;
    int32_t pins_null;
    ProbePinInfo pins[kProbeMaxPins];
    void* call_entry;  // an EV_CALL entry that counts call_entry_calls
    // Panel observations: a letter per hook, in call order.
    char panel_log[kProbeMaxLog];
    int32_t panel_log_length;
    intptr_t panel_dc;
    void* panel_window;
    int32_t panel_open_flag;
    int32_t destroyed;
};

extern "C" typedef ProbeState*(VORLA_CDECL* ProbeStateFn)();
