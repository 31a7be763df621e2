// A module and a panel that do nothing but record what the kit does with them.
#include <cstring>

#include "probe_state.h"
#include "vorla_export.h"
#include "vorlagui_base.h"
#include "vorlamodule_base.h"
#include "vorlamodule_definition.h"
#include "vorlapin.h"

namespace {

// One state for every module and panel this library makes. Tests reach it through probeState.
ProbeState g_state;

class Module : public VorlaModule_base {
public:
    Module(VorlaHostCallback callback, void* host_value) : VorlaModule_base(callback, host_value)
    {
        // The address of the Called entry is published so a test can send it in an EV_CALL event.
        g_state.call_entry = reinterpret_cast<void*>(CallEntryOf<&Module::Called>());
    }
    ~Module() override { ++g_state.destroyed; }

    bool GetPinProperties(int32_t index, VorlaPinProperties* properties) override
    {
        // Every asked index is logged, refused ones included, up to kProbeMaxLog entries.
        if (g_state.asked_count < kProbeMaxLog) g_state.asked[g_state.asked_count++] = index;
        // Negative indexes, indexes past the described count, and indexes past the array are
        // refused.
        if (index < 0 || index >= g_state.described_pins || index >= kProbeMaxPins) return false;
        // When enabled, the variable points at this module's own slot for that index.
        properties->variable = g_state.with_variable[index] ? static_cast<void*>(&m_variables[index]) : nullptr;
        properties->direction = g_state.direction[index];
        properties->datatype = g_state.datatype[index];
        properties->name = "probe";
        properties->flags = g_state.flags[index];
        return true;
    }

    void Open() override
    {
        // The ask log is cleared, so it shows only the asks made during this Open.
        g_state.asked_count = 0;
        // The base Open binds the pins first. Installing ProcessA and the snapshot then see the
        // bound pins.
        VorlaModule_base::Open();
        SetProcess(ProcessOf<&Module::ProcessA>());
        g_state.open_sample_rate = SampleRate();
        g_state.open_block_size = BlockSize();
        Snapshot();
    }

    void OnPinStatus(VorlaPin* pin) override
    {
        if (g_state.status_calls < kProbeMaxLog) {
            g_state.status_pin[g_state.status_calls] = pin->Index();
            g_state.status_seen[g_state.status_calls] = pin->Status();
        }
        ++g_state.status_calls;
        // The value is read inside the status hook, so it is taken at the event's sample.
        if (g_state.read_value_pin >= 0) g_state.current_value = GetPin(g_state.read_value_pin)->CurrentValue();
    }

    void OnNotify() override
    {
        ++g_state.notify_calls;
        // The action was chosen by the test before MOD_NOTIFY was sent.
        switch (g_state.notify_action) {
        case kProbeInstallA:
            SetProcess(ProcessOf<&Module::ProcessA>());
            break;
        case kProbeInstallB:
            SetProcess(ProcessOf<&Module::ProcessB>());
            break;
        case kProbeGetPin:
            GetPin(g_state.action_pin);
            break;
        case kProbeCurrentValue:
            g_state.current_value = GetPin(g_state.action_pin)->CurrentValue();
            break;
        case kProbeTransmit:
            GetPin(g_state.action_pin)->TransmitStatus(1234, 2);
            break;
        case kProbeSnapshotPins:
            Snapshot();
            break;
        default:
            break;
        }
    }
#if VORLA_KIT_VERSION == 2230
    // This hook exists only on kit 2230.
    void OnNotifyIndex(int32_t index) override
    {
        ++g_state.notify_index_calls;
        g_state.notify_index_last = index;
    }
#endif
    void OnMessage(int32_t, int32_t, int16_t) override { ++g_state.message_calls; }

private:
    void ProcessA(int32_t offset, int32_t count)
    {
        ++g_state.process_a_calls;
        g_state.last_offset = offset;
        g_state.last_count = count;
    }
    void ProcessB(int32_t offset, int32_t count)
    {
        ++g_state.process_b_calls;
        g_state.last_offset = offset;
        g_state.last_count = count;
    }
    void Called() { ++g_state.call_entry_calls; }

    void Snapshot()
    {
        g_state.pins_null = m_pins == nullptr;
        for (int32_t i = 0; i < kProbeMaxPins; ++i) {
            ProbePinInfo& info = g_state.pins[i];
            info = ProbePinInfo{};
            // Slots beyond the pin count, or all slots when there is no pin array, stay default.
            if (m_pins == nullptr || i >= m_pin_count) continue;
            VorlaPin* pin = GetPin(i);
            info.bound = pin->Owner() == this;
            info.index = pin->Index();
            info.datatype = pin->Datatype();
            info.variable = pin->Variable();
            const char* low = reinterpret_cast<const char*>(pin);
            const char* at = static_cast<const char*>(pin->Variable());
            // A variable whose address lies inside the pin object's own bytes counts as own
            // storage.
            info.own_storage = at >= low && at < low + sizeof(VorlaPin);
            // The first pointer-sized bytes of the variable are copied as its stored value.
            if (info.variable != nullptr) std::memcpy(&info.stored, info.variable, sizeof(void*));
            info.status = pin->Status();
        }
    }

    intptr_t m_variables[kProbeMaxPins] = {};
};

class GuiModule : public VorlaGUI_base {
public:
    using VorlaGUI_base::VorlaGUI_base;
    // '~' is logged last, after Close has logged 'C'.
    ~GuiModule() override { Log('~'); }
    void Open(bool flag) override
    {
        g_state.panel_open_flag = flag ? 1 : 0;
        Log('O');
    }
    void Close() override { Log('C'); }
    void Paint(void* dc, WindowInfo* window) override
    {
        g_state.panel_dc = reinterpret_cast<intptr_t>(dc);
        g_state.panel_window = window;
        Log('P');
    }
    void OnModuleMessage(int32_t, int32_t, const void*) override { Log('M'); }
    void OnPointerA(void*, float, VorlaPoint) override { Log('a'); }
    void OnIndexA(int32_t) override { Log('i'); }
    // Lets a test make the panel call its host.
    void OnNoticeA(void*) override { RequestRepaint(); }

private:
    static void Log(char c)
    {
        // One byte stays unused, so the log stops at kProbeMaxLog-1 letters.
        if (g_state.panel_log_length < kProbeMaxLog - 1) g_state.panel_log[g_state.panel_log_length++] = c;
    }
};

}  // namespace

// The tests fetch this entry by name to share g_state.
extern "C" VORLA_EXPORT ProbeState* VORLA_CDECL probeState() { return &g_state; }

// Pairs the probe module with its panel. Module records are expected to carry the final number as
// their magic.
const VorlaModuleDefinition kVorlaModuleDefinition = VorlaDefineModule<Module, GuiModule>({
    "probe",
    "zn probe",
    "probe by the tests\n",
    0x12345678u,
});
