/*
 * Drives one module instance for a fuzzer, turning each fuzz operation into host calls on it. The
 * constructor sorts the pins into float inputs, sample outputs and list pins, gives each float
 * input an ordinary value (its default, overridden by the profile), sets connections from a bit
 * mask, optionally attaches a panel, then opens the module. The operations clamp offsets, counts
 * and lengths to the block and buffer sizes and start a new host block once the clock reaches the
 * end of the current one. Recover puts ordinary inputs back and checks that every output is finite
 * again; LoadOnce caches the libraries.
 */
#include "module_driver.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "host_error.h"
#if VORLA_RELIABILITY_CANVAS
#include "canvas.h"
#endif

namespace vorla::reliability {

namespace {

// Size of the zero-filled buffer lent with every panel message; message lengths are clamped to it.
constexpr int32_t kMessageCapacity = 1024;

std::string Describe(float value)
{
    // A NaN of either sign reads "nan".
    if (std::isnan(value)) return "nan";
    return std::isinf(value) ? (value > 0 ? "inf" : "-inf") : std::to_string(value);
}

}  // namespace

ModuleDriver::ModuleDriver(const host::ModuleLibrary& library, const DriverSettings& settings)
    : m_settings(settings), m_profile(ProfileOf(library.Description().name)), m_message(kMessageCapacity, 0)
{
    host::InstanceOptions options;
    options.sample_rate = settings.sample_rate;
    options.block_size = settings.block_size;
    m_module = std::make_unique<host::ModuleInstance>(library, options);

    const auto& pins = m_module->Pins();
    m_ordinary.assign(pins.size(), 0.0f);
    m_list_entries.resize(pins.size());
    for (const host::PinDescription& pin : pins) {
        const auto index = static_cast<size_t>(pin.index);
        // The continue also skips the connection setting below, so only input pins take bits of
        // settings.connected.
        if (pin.direction == DR_OUT) {
            if (pin.datatype == DT_FSAMPLE) m_outputs.push_back(pin.index);
            continue;
        }
        if (pin.datatype == DT_FSAMPLE) {
            m_float_inputs.push_back(pin.index);
            m_ordinary[index] = host::DefaultSampleValue(pin);
            // Every matching profile entry is applied in turn, so the last one with this pin's
            // name wins.
            for (const auto& [name, value] : m_profile.ordinary)
                if (name == pin.name) m_ordinary[index] = value;
            if (pin.name == m_profile.trigger) m_trigger = pin.index;
        } else if (pin.datatype == DT_LIST && pin.has_extra) {
            m_list_pins.push_back(pin.index);
            m_list_entries[index] = host::ParseListEntries(pin.extra_text);
        }
        // Bit i of the mask connects pin i: a mask of 0b101 connects pins 0 and 2; pins from 32 on
        // keep the instance's own setting.
        if (pin.index < 32) m_module->SetConnected(pin.index, ((settings.connected >> pin.index) & 1u) != 0);
    }

    if (settings.attach_panel) {
        try {
            m_panel = std::make_unique<host::PanelInstance>(library);
            m_panel->AttachModule(m_module.get());
#if VORLA_RELIABILITY_CANVAS
            m_canvas = std::make_unique<host::Canvas>(128, 128);
#endif
        } catch (const host::HostError&) {
            m_panel.reset();  // a library without a panel
        }
    }
    m_module->Open();
    // Delivers the events that opening queued before any operation runs.
    m_module->DeliverDueEvents();
}

ModuleDriver::~ModuleDriver()
{
    // The module goes first: it closes with MOD_CLOSE, then the panel with GUI_CLOSE.
    if (m_panel) m_panel->AttachModule(nullptr);
    // Detaching first leaves the panel without a pointer to a module that is already gone.
    m_module.reset();
    m_panel.reset();
    m_canvas.reset();
}

const host::PinDescription& ModuleDriver::Pin(int32_t pin) const
{
    // at throws std::out_of_range for an index outside the pin list.
    return m_module->Pins().at(static_cast<size_t>(pin));
}

float ModuleDriver::OrdinaryValue(int32_t pin) const { return m_ordinary.at(static_cast<size_t>(pin)); }

void ModuleDriver::Fill(int32_t pin, float value) { std::fill_n(m_module->Buffer(pin), m_settings.block_size, value); }

void ModuleDriver::FillOrdinary()
{
    for (int32_t pin : m_float_inputs) Fill(pin, OrdinaryValue(pin));
}

void ModuleDriver::StartBlockIfFull()
{
    // Events due at the end of the buffers open the host's next block, whose
    // first element is the current clock.
    if (m_module->Clock() - m_module->BlockClock() >= m_settings.block_size) m_module->SetClock(m_module->Clock());
}

void ModuleDriver::SetListEntry(int32_t pin, uint32_t entry)
{
    const auto& entries = m_list_entries.at(static_cast<size_t>(pin));
    if (entries.empty()) return;
    StartBlockIfFull();
    // The entry number wraps: with 3 entries, entry 7 picks the second, and its parsed value is
    // sent, not its position.
    m_module->SetList(pin, static_cast<int16_t>(entries[entry % entries.size()].value));
    m_module->DeliverDueEvents();
}

void ModuleDriver::SendStatus(int32_t pin, int32_t status)
{
    StartBlockIfFull();
    m_module->SetInputStatus(pin, status);
    m_module->DeliverDueEvents();
}

void ModuleDriver::ScheduleStatus(int32_t pin, int32_t status, int32_t delay)
{
    StartBlockIfFull();
    // The delay is kept inside the current block: with a block of 64, a delay of 100 becomes 63.
    // The event stays queued until it is due.
    const int32_t within = std::clamp(delay, 0, m_settings.block_size - 1);
    m_module->SetInputStatus(pin, status, m_module->Clock() + within);
}

void ModuleDriver::SendOtherEvent(int32_t kind, int32_t value, int16_t short_value, intptr_t data)
{
    // Pin-status and call events never go through this path.
    if (kind == EV_PIN_STATUS || kind == EV_CALL) return;
    StartBlockIfFull();
    HostEvent event{};
    event.time_stamp = static_cast<int32_t>(m_module->Clock());
    event.kind = kind;
    event.value = value;
    event.short_value = short_value;
    event.data = data;
    m_module->DeliverEvent(event);
}

intptr_t ModuleDriver::Dispatch(int32_t opcode, int32_t index, int32_t value, float opt)
{
    // Open and close answer 0 without reaching the module, so its lifetime stays with the
    // constructor and destructor; pin properties get a zeroed struct to fill.
    switch (opcode) {
    case MOD_OPEN:
    case MOD_CLOSE:
    case MOD_FORBIDDEN_7:
    case MOD_FORBIDDEN_10:
        return 0;
    case MOD_GET_PIN_PROPERTIES: {
        VorlaPinProperties properties{};
        return m_module->Dispatch(opcode, index, value, &properties, opt);
    }
    case MOD_PANEL_MESSAGE:
        // The index is taken as the length and the value as the tag.
        PanelMessageToModule(value, index);
        return 0;
    default:
        return m_module->Dispatch(opcode, index, value, nullptr, opt);
    }
}

void ModuleDriver::PanelMessageToModule(int32_t tag, int32_t length)
{
    // A length of 5000 sends 1024 bytes; 0 or less sends none, with a null buffer.
    const int32_t bytes = std::clamp(length, 0, kMessageCapacity);
    m_module->Dispatch(MOD_PANEL_MESSAGE, bytes, tag, bytes > 0 ? m_message.data() : nullptr);
}

void ModuleDriver::RunBlock(int32_t count) { m_module->RunBlock(std::clamp(count, 0, m_settings.block_size)); }

void ModuleDriver::ProcessPiece(int32_t offset, int32_t count)
{
    // With a block of 64, offset 60 and count 10 give start 60 and length 4, so the piece never
    // runs past the buffers.
    const int32_t start = std::clamp(offset, 0, m_settings.block_size);
    const int32_t length = std::clamp(count, 0, m_settings.block_size - start);
    // Opens a new host block at the current clock, and delivers what is due by then, before the
    // raw call.
    m_module->SetClock(m_module->Clock());
    m_module->DeliverDueEvents();
    m_module->ProcessRaw(start, length);
}

void ModuleDriver::Paint(int32_t width, int32_t height)
{
    // Without a canvas the panel paints on a device context of 0.
    if (m_panel) m_panel->Paint(m_canvas ? m_canvas->Dc() : 0, width, height);
}

void ModuleDriver::PanelOpcode(int32_t opcode, int32_t index, int32_t value)
{
    // Close and module-message opcodes never reach the panel; paint goes through Paint, with index
    // and value as width and height.
    if (!m_panel || opcode == GUI_CLOSE || opcode == GUI_MODULE_MESSAGE) return;
    if (opcode == GUI_PAINT) {
        Paint(index, value);
        return;
    }
    m_panel->Dispatch(opcode, index, value, nullptr);
}

std::string ModuleDriver::Recover()
{
    const int32_t block = m_settings.block_size;
    FillOrdinary();
    // Announces each input changed once, so the module reads the ordinary values again.
    for (int32_t pin : m_float_inputs) SendStatus(pin, STATUS_CHANGED_ONCE);
    // A block with the trigger low, then the trigger held high, gives the module a rising edge.
    if (m_trigger >= 0) {
        Fill(m_trigger, 0.0f);
        m_module->RunBlock(block);
        Fill(m_trigger, 1.0f);
    }
    int32_t samples = 0;
    // Runs whole blocks until at least kRecoveryFrames samples have passed; samples then counts
    // them, and the checked block is the one after.
    for (; samples < kRecoveryFrames; samples += block) m_module->RunBlock(block);
    m_module->RunBlock(block);
    for (int32_t pin : m_outputs) {
        const float* out = m_module->Buffer(pin);
        for (int32_t i = 0; i < block; ++i) {
            if (!std::isfinite(out[i]))
                return "output \"" + Pin(pin).name + "\" is " + Describe(out[i]) + " at sample " +
                       std::to_string(samples + i) + " of ordinary input";
        }
    }
    // An empty string means every output sample of the last block is finite.
    return {};
}

const host::ModuleLibrary* LoadOnce(const std::string& directory, const std::string& name, const std::string& suffix)
{
    // Keyed by name alone: a later call with another directory or suffix gets the first result.
    static std::map<std::string, std::unique_ptr<host::ModuleLibrary>> libraries;
    auto found = libraries.find(name);
    if (found == libraries.end()) {
        const std::string path = directory + "/" + name + suffix;
        std::unique_ptr<host::ModuleLibrary> library;
        // A missing file is cached as null, so later calls answer null without looking again.
        if (std::ifstream(path).good()) library = std::make_unique<host::ModuleLibrary>(path);
        found = libraries.emplace(name, std::move(library)).first;
    }
    return found->second.get();
}

}  // namespace vorla::reliability
