/*
 * Implements the module side of the host interface and the library's two exports. makeModule
 * builds the module through kVorlaModuleDefinition and hands the host its embedded ModuleRecord,
 * whose dispatcher and event entries lead back to the object. Open asks the host for a pin count
 * and binds a pin table from the module's descriptions, which HandleEvent later updates.
 * SetProcess swaps the process entry, and DescribeProcess publishes it through a descriptor shared
 * by the whole library.
 */
#include "vorlamodule_base.h"

#include <cstring>
#include <new>

#include "vorla_assert.h"
#include "vorla_export.h"
#include "vorlamodule_definition.h"
#include "vorlapin.h"

namespace {

const char kSource[] = "..\\vorla_sdk2\\vorlamodule_base";

// A process that does nothing keeps the record's entry callable from construction until SetProcess
// replaces it.
void VORLA_CDECL NullProcess(void*, int32_t, int32_t) {}

// The constructor set object to the module, so the cast recovers it from the record the host
// passes.
intptr_t VORLA_CDECL DispatcherEntry(ModuleRecord* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                     float opt)
{
    auto* module = static_cast<VorlaModule_base*>(record->object);
    return module->Dispatcher(opcode, index, value, ptr, opt);
}

int32_t VORLA_CDECL EventEntry(void* object, HostEvent* event)
{
    return static_cast<VorlaModule_base*>(object)->HandleEvent(event);
}

#if VORLA_KIT_VERSION == 2230
// One per loaded library, shared by its objects; rewritten by each request.
ProcessDescriptor g_process_descriptor;
#endif

}  // namespace

const VorlaProcess VorlaModule_base::kNullProcess{&NullProcess, 0, 0};

// Sample rate and block size start at 44100 and 1024 until the host sends MOD_SAMPLE_RATE or
// MOD_BLOCK_SIZE; the pin table stays empty until Open.
VorlaModule_base::VorlaModule_base(VorlaHostCallback callback, void* host_value)
    : m_callback(callback),
      m_record(),
      m_host_sample_rate(44100.0f),
      m_host_block_size(1024),
      m_pins(nullptr),
      m_process(kNullProcess),
      m_pin_count(0)
{
    std::memset(&m_record, 0, sizeof m_record);
    m_record.magic = static_cast<int32_t>(kVorlaModuleDefinition.description.magic);
    m_record.process = kNullProcess.entry;
    m_record.event_entry = &EventEntry;
    m_record.dispatcher = &DispatcherEntry;
    m_record.host_value = host_value;
    m_record.object = this;
    m_record.version = 1;
}

VorlaModule_base::~VorlaModule_base() { DestroyPins(); }

void VorlaModule_base::DestroyPins()
{
    delete[] m_pins;
    m_pins = nullptr;
    m_pin_count = 0;
}

void VorlaModule_base::OnPinStatus(VorlaPin*) {}

int32_t VorlaModule_base::HandleEvent(HostEvent* event)
{
    if (event == nullptr) return 0;
    // Each event must carry the current sample clock; with no callback SampleClock reads 0, so
    // only time stamp 0 passes.
    VORLA_ASSERT(event->time_stamp == SampleClock(), "e->time_stamp == SampleClock()", kSource);
    switch (event->kind) {
    case EV_PIN_STATUS: {
        // GetPin asserts that a table exists, so a pin-status event before a successful Open
        // aborts even for an out-of-range index.
        VorlaPin* table = GetPin(0);
        // A pin index the module does not have changes nothing.
        if (event->data >= 0 && event->data < m_pin_count) table[event->data].SetStatus(event->value);
        break;
    }
    case EV_MESSAGE:
        OnMessage(event->time_stamp, event->value, event->short_value);
        break;
    case EV_CALL:
        // data holds a function address: a nonzero value is called with this module, and zero is
        // skipped.
        if (event->data != 0) reinterpret_cast<VorlaCallEntry>(event->data)(this);
        break;
    default:
        break;
    }
    return 0;
}

intptr_t VorlaModule_base::Dispatcher(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    switch (opcode) {
    case MOD_OPEN:
        Open();
        return 0;
    case MOD_CLOSE:
        Close();
        // The record lives inside the object, so after delete this no member may be touched.
        delete this;
        return 1;
    case MOD_SAMPLE_RATE:
        SetSampleRate(opt);
        return 0;
    case MOD_BLOCK_SIZE:
        SetBlockSize(value);
        return 0;
    case MOD_GET_PIN_PROPERTIES: {
        auto* properties = static_cast<VorlaPinProperties*>(ptr);
        if (properties == nullptr) return 0;
        const bool described = GetPinProperties(index, properties);
#if VORLA_KIT_VERSION == 2230
        // A pin stored in the patch must be private, an output, or a panel-communication pin; any
        // other combination aborts.
        VORLA_ASSERT((properties->flags & IO_PATCH_STORE) == 0 || (properties->flags & IO_PRIVATE) != 0 ||
                         properties->direction == DR_OUT || (properties->flags & IO_UI_COMMUNICATION) != 0,
                     "(((VorlaPinProperties*)ptr)->flags & IO_PATCH_STORE) == 0 || "
                     "(((VorlaPinProperties*)ptr)->flags & IO_PRIVATE) != 0 || "
                     "((VorlaPinProperties*)ptr)->direction == DR_OUT || "
                     "( ( (VorlaPinProperties*)ptr)->flags & IO_UI_COMMUNICATION) != 0",
                     kSource);
#endif
        return described ? 1 : 0;
    }
    case MOD_FORBIDDEN_7:
    case MOD_FORBIDDEN_10:
        VORLA_ASSERT(false, "false", kSource);
        return 0;
    case MOD_NOTIFY:
        OnNotify();
#if VORLA_KIT_VERSION == 2230
        if (index > 0) OnNotifyIndex(index);
#endif
        return 0;
    case MOD_PANEL_MESSAGE:
        // The tag arrives in value and the length in index, and the hook takes them as tag, then
        // length.
        OnPanelMessage(value, index, ptr);
        return 0;
    case MOD_DESCRIBE_PROCESS:
        return DescribeProcess();
    default:
        return 0;
    }
}

// Points the shared descriptor at this module's m_process and returns the descriptor's address.
// Size 12 is the byte size of the VorlaProcess it points at, and the next request from any module
// rewrites the same descriptor.
intptr_t VorlaModule_base::DescribeProcess()
{
#if VORLA_KIT_VERSION == 2230
    g_process_descriptor.kind = 1;
    g_process_descriptor.size = 12;
    g_process_descriptor.process = &m_process;
    g_process_descriptor.reserved = 0;
    return reinterpret_cast<intptr_t>(&g_process_descriptor);
#else
    return 0;
#endif
}

// Zeroing first means any field the override leaves unset reads as zero, so Open's flag tests
// never see bits left over from an earlier description.
bool VorlaModule_base::DescribePin(int32_t index, VorlaPinProperties* properties)
{
    std::memset(properties, 0, sizeof *properties);
    return GetPinProperties(index, properties);
}

void VorlaModule_base::Open()
{
    DestroyPins();  // the host opens once; a second open must not leak the first table
    const intptr_t count = CallHost(HOST_GET_PIN_COUNT);
    if (count > 0 && count <= INT32_MAX) {
        // With nothrow, a failed allocation leaves m_pins null and the count 0 instead of
        // throwing.
        m_pins = new (std::nothrow) VorlaPin[static_cast<size_t>(count)];
        if (m_pins != nullptr) m_pin_count = static_cast<int32_t>(count);
    }
    VorlaPinProperties record;
#if VORLA_KIT_VERSION == 2230
    // j counts the descriptions asked, i the module pins bound; panel-only
    // descriptions bind no module pin.
    int32_t i = 0;
    int32_t j = 0;
    // Each description is requested before the count check. Example with 3 pins and descriptions 0
    // DSP, 1 panel-only, 2 DSP, 3 missing: pin 0 takes description 0, description 1 is skipped,
    // pin 1 takes description 2, and the loop stops with j equal to 3.
    for (;; ++j) {
        if (!DescribePin(j, &record) || i >= m_pin_count) break;
        const bool panel_only = (record.flags & IO_UI_COMMUNICATION) != 0 && (record.flags & IO_UI_WITH_DSP) == 0;
        if (panel_only) continue;
        m_pins[i].Init(this, i, record.datatype, record.variable);
        ++i;
    }
    // The failed request zeroed record, so description j - 1 is read again. In the example that is
    // description 2; if it is repeatable and not panel-only, pin 2 gets its datatype with no
    // variable.
    DescribePin(j - 1, &record);
    const bool panel_only = (record.flags & IO_UI_COMMUNICATION) != 0 && (record.flags & IO_UI_WITH_DSP) == 0;
    if ((record.flags & IO_REPEATABLE) != 0 && !panel_only) {
        for (; i < m_pin_count; ++i) m_pins[i].Init(this, i, record.datatype, nullptr);
    }
#else
    int32_t i = 0;
    // Here description i binds pin i. Example: 4 pins and 2 descriptions, the second repeatable,
    // bind pins 0 and 1; then pins 2 and 3 take description 1's datatype with no variable.
    for (;; ++i) {
        if (!DescribePin(i, &record) || i >= m_pin_count) break;
        m_pins[i].Init(this, i, record.datatype, record.variable);
    }
    DescribePin(i - 1, &record);
    if ((record.flags & IO_REPEATABLE) != 0) {
        for (; i < m_pin_count; ++i) m_pins[i].Init(this, i, record.datatype, nullptr);
    }
#endif
}

void VorlaModule_base::Close() {}
void VorlaModule_base::SpareHook() {}
void VorlaModule_base::SetSampleRate(float rate) { m_host_sample_rate = rate; }
void VorlaModule_base::SetBlockSize(int32_t size) { m_host_block_size = size; }
float VorlaModule_base::SampleRate() { return m_host_sample_rate; }
int32_t VorlaModule_base::BlockSize() { return m_host_block_size; }
// By default the module describes no pins, so Open binds none and MOD_GET_PIN_PROPERTIES answers
// 0.
bool VorlaModule_base::GetPinProperties(int32_t, VorlaPinProperties*) { return false; }
int32_t VorlaModule_base::SpareQueryA() { return 0; }
int32_t VorlaModule_base::SpareQueryB() { return 0; }
void VorlaModule_base::OnNotify() {}
#if VORLA_KIT_VERSION == 2230
void VorlaModule_base::OnNotifyIndex(int32_t) {}
#endif
void VorlaModule_base::OnMessage(int32_t, int32_t, int16_t) {}
void VorlaModule_base::OnPanelMessage(int32_t, int32_t, const void*) {}

// With no callback every host query answers 0, so Open builds no table.
intptr_t VorlaModule_base::CallHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    if (m_callback == nullptr) return 0;
    return m_callback(&m_record, opcode, index, value, ptr, opt);
}

int32_t VorlaModule_base::SampleClock() { return static_cast<int32_t>(CallHost(HOST_GET_SAMPLE_CLOCK)); }

// Only the table's existence is checked; callers keep index below m_pin_count, as HandleEvent
// does.
VorlaPin* VorlaModule_base::GetPin(int32_t index)
{
    VORLA_ASSERT(m_pins != nullptr, "m_pins != 0", kSource);
    return &m_pins[index];
}

// A process is stored only if it changed: it is copied, its entry is mirrored into the record, and
// the host is told through HOST_PROCESS_CHANGED.
void VorlaModule_base::SetProcess(const VorlaProcess& process)
{
    if (process == m_process) return;
    m_process = process;
    m_record.process = process.entry;
    CallHost(HOST_PROCESS_CHANGED);
}

// ---------------------------------------------------------------------------
// The two exports.

extern "C" VORLA_EXPORT int32_t VORLA_CDECL getModuleProperties(int32_t index, ModuleProperties* properties)
{
    if (properties == nullptr) return 0;
#if VORLA_KIT_VERSION == 2120
    // The 2120 build writes kit_version before checking index, so a nonzero index still receives
    // it; the 2230 build writes nothing for such indexes.
    properties->kit_version = VORLA_KIT_2120;
    if (index != 0) return 0;
#else
    if (index != 0) return 0;
    properties->kit_version = VORLA_KIT_2230;
#endif
    const VorlaModuleDescription& description = kVorlaModuleDefinition.description;
    properties->name = description.name;
    properties->id = description.id;
    properties->about = description.about;
    // Without writes_flags, both flag fields keep whatever the caller put there.
    if (description.writes_flags) {
        properties->module_flags = description.module_flags;
        properties->panel_flags = description.panel_flags;
    }
    return 1;
}

// For a module the host gets the embedded ModuleRecord, not the object; for a panel, whatever
// create_panel returns. Any other index or type gives null.
extern "C" VORLA_EXPORT void* VORLA_CDECL makeModule(int32_t index, int32_t type, VorlaHostCallback callback,
                                                     void* host_value)
{
    if (index != 0) return nullptr;
    if (type == VORLA_MAKE_MODULE) {
        VorlaModule_base* module = kVorlaModuleDefinition.create_module(callback, host_value);
        return module != nullptr ? module->Record() : nullptr;
    }
    if (type == VORLA_MAKE_PANEL) return kVorlaModuleDefinition.create_panel(callback, host_value);
    return nullptr;
}
