/*
 * Builds and runs a network of module instances. AddModule creates one ModuleInstance per module,
 * plus an optional linked panel, and reuses one loaded library per path. Before Start, the setters
 * record each input's constant, automation, wires and list values. Start orders the modules so
 * that every source runs before the modules it feeds, throwing on a cycle, then opens them in that
 * order and tells each input's starting status. For each module in order, RunBlock first delivers
 * the automation statuses due in the block. It then fills the input buffers from the setting plus
 * the gain-weighted upstream outputs, and runs the instance. Output status reports come back
 * through OnOutputStatus and are merged per input.
 */
#include "patch.h"

#include <algorithm>
#include <limits>

namespace vorla::host {

namespace {

// The status of an input fed by several sources: streaming while any source
// streams, otherwise changed once if any source changed, otherwise still.
int32_t CombinedStatus(const std::vector<int32_t>& statuses)
{
    // Taking the maximum relies on the status constants rising from still through changed once to
    // streaming. An empty list gives STATUS_STILL.
    int32_t combined = STATUS_STILL;
    for (int32_t status : statuses) combined = std::max(combined, status);
    return combined;
}

}  // namespace

struct Patch::Input {
    struct Wire {
        PinRef from;
        float gain = 1.0f;
    };
    // Audio inputs: the setting (source 0 when present) and the wires.
    bool has_setting = false;
    // Used only while automation is empty; FillInputs otherwise reads the breakpoints.
    float constant = 0.0f;
    std::vector<Breakpoint> automation;
    // Only moves forward across blocks, so a long automation is walked once; ChangeSetting
    // restarts it at 0.
    size_t segment = 0;  // automation point in force at the next sample to fill
    std::vector<Wire> wires;
    // Automation statuses by clock, and how many were told.
    std::vector<std::pair<int64_t, int32_t>> automation_status;
    size_t automation_told = 0;
    int32_t setting_status = STATUS_STILL;  // the setting's status at the start
    // The last status of every source (setting first, then each wire), and the
    // last status told to the module.
    std::vector<int32_t> source_status;
    int32_t told_status = STATUS_STILL;
    // List pins.
    bool has_list_start = false;
    int16_t list_start = 0;
    std::vector<ListStep> list_steps;

    bool HasSource() const { return has_setting || !wires.empty(); }
    // With a setting, wire 2 is source 3; without one, it is source 2.
    size_t WireSource(size_t wire) const { return (has_setting ? 1 : 0) + wire; }
};

struct Patch::Module {
    std::string name;
    std::unique_ptr<ModuleInstance> instance;
    std::unique_ptr<PanelInstance> panel;
    std::vector<Input> inputs;  // by pin index
    // Per output pin: the inputs it feeds, with the source number they know it by.
    std::vector<std::vector<std::pair<PinRef, size_t>>> feeds;
    bool open = false;
};

Patch::Patch(PatchOptions options) : m_options(options)
{
    if (m_options.block_size <= 0) throw PatchError("the block size must be at least 1 sample");
    // Written as a negated comparison so that a NaN rate is also refused.
    if (!(m_options.sample_rate > 0.0f)) throw PatchError("the sample rate must be above 0 Hz");
}

Patch::~Patch() = default;

int32_t Patch::AddModule(const std::string& name, const std::string& library_path, bool with_panel)
{
    if (m_started) throw PatchError("modules can be added only before the patch starts");
    if (FindModule(name) >= 0) throw PatchError("a module called '" + name + "' is already in the patch");
    auto library = m_libraries.find(library_path);
    if (library == m_libraries.end())
        library = m_libraries.emplace(library_path, std::make_unique<ModuleLibrary>(library_path)).first;

    InstanceOptions options;
    options.sample_rate = m_options.sample_rate;
    options.block_size = m_options.block_size;
    // OpenModule tells each input's combined status itself, after wires and settings are known.
    options.announce_inputs = false;  // Start tells each input's status itself
    // A sleeping module's outputs keep their last value in its buffers, so the inputs they feed
    // still read a steady signal.
    options.hold_outputs_while_asleep = true;
    // The index this module will have after push_back; the hook and the status callback capture
    // it.
    const int32_t number = static_cast<int32_t>(m_modules.size());
    if (m_options.on_host_call)
        options.on_host_call = [hook = m_options.on_host_call, number](const HostCall& call) { hook(number, call); };
    auto module = std::make_unique<Module>();
    module->name = name;
    module->instance = std::make_unique<ModuleInstance>(*library->second, options);
    // Capturing this holds only while the Patch owns the instance that stores the lambda.
    module->instance->on_output_status = [this, number](int32_t pin, int32_t status, int64_t clock) {
        OnOutputStatus(number, pin, status, clock);
    };
    const size_t pins = module->instance->Pins().size();
    module->inputs.resize(pins);
    module->feeds.resize(pins);
    if (with_panel) {
        // The panel gets no host-call hook, so the patch's on_host_call sees only module calls.
        module->panel = std::make_unique<PanelInstance>(*library->second);
        module->panel->AttachModule(module->instance.get());
    }
    m_modules.push_back(std::move(module));
    return number;
}

int32_t Patch::FindModule(const std::string& name) const
{
    for (size_t i = 0; i < m_modules.size(); ++i)
        if (m_modules[i]->name == name) return static_cast<int32_t>(i);
    return -1;
}

Patch::Module& Patch::At(int32_t module)
{
    if (module < 0 || module >= ModuleCount()) throw PatchError("no module " + std::to_string(module));
    return *m_modules[static_cast<size_t>(module)];
}

// Shares the range check of the non-const At and hands back a const reference.
const Patch::Module& Patch::At(int32_t module) const { return const_cast<Patch*>(this)->At(module); }

const std::string& Patch::Name(int32_t module) const { return At(module).name; }
ModuleInstance& Patch::Instance(int32_t module) { return *At(module).instance; }
const ModuleInstance& Patch::Instance(int32_t module) const { return *At(module).instance; }
PanelInstance* Patch::Panel(int32_t module) { return At(module).panel.get(); }

Patch::Input& Patch::InputAt(PinRef pin, const char* what, bool running)
{
    Module& module = At(pin.module);
    const auto& pins = module.instance->Pins();
    if (pin.pin < 0 || static_cast<size_t>(pin.pin) >= pins.size())
        throw PatchError("'" + module.name + "' has no pin " + std::to_string(pin.pin));
    const PinDescription& description = pins[static_cast<size_t>(pin.pin)];
    if (description.direction != DR_IN)
        throw PatchError("pin '" + description.name + "' of '" + module.name + "' is an output, not an input");
    const bool list = description.datatype == DT_LIST;
    // A "list" request needs a list pin; every other request needs a DT_FSAMPLE input. For
    // example, SetValue on a list pin throws "is a list pin: it takes no value".
    if (std::string(what) == "list" ? !list : description.datatype != DT_FSAMPLE)
        throw PatchError("pin '" + description.name + "' of '" + module.name + "' is " +
                         (list ? "a list pin" : "not an audio input") + ": it takes no " + what);
    // Only ChangeSetting passes running=true, so the other setters work only before Start.
    if (m_started && !running) throw PatchError("inputs can be set only before the patch starts");
    return module.inputs[static_cast<size_t>(pin.pin)];
}

void Patch::Connect(PinRef from, PinRef to, float gain)
{
    Module& source = At(from.module);
    const auto& pins = source.instance->Pins();
    if (from.pin < 0 || static_cast<size_t>(from.pin) >= pins.size())
        throw PatchError("'" + source.name + "' has no pin " + std::to_string(from.pin));
    const PinDescription& out = pins[static_cast<size_t>(from.pin)];
    if (out.direction != DR_OUT)
        throw PatchError("pin '" + out.name + "' of '" + source.name + "' is an input; a wire starts at an output");
    if (out.datatype != DT_FSAMPLE)
        throw PatchError("pin '" + out.name + "' of '" + source.name + "' carries no samples");
    Input& input = InputAt(to, "wire");
    input.wires.push_back({from, gain});
    // The wire's index is kept next to the input so a later output status finds the right source
    // slot.
    source.feeds[static_cast<size_t>(from.pin)].push_back({to, input.wires.size() - 1});
}

void Patch::SetValue(PinRef input, float value)
{
    Input& in = InputAt(input, "value");
    in.has_setting = true;
    in.constant = value;
    in.automation.clear();
    in.automation_status.clear();
    // Clearing the automation makes FillInputs use the constant, which streams nothing, so the
    // setting starts still.
    in.setting_status = STATUS_STILL;
}

void Patch::SetAutomation(PinRef input, std::vector<Breakpoint> points)
{
    Input& in = InputAt(input, "automation");
    if (points.empty()) throw PatchError("an automation needs at least one point");
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].clock < points[i - 1].clock) throw PatchError("automation points must be in order of time");
    // Until its first point the input keeps its default text's value.
    if (points.front().clock > 0) {
        const PinDescription& pin = Instance(input.module).Pins()[static_cast<size_t>(input.pin)];
        points.insert(points.begin(), {0, DefaultSampleValue(pin), false});
    }
    in.has_setting = true;
    in.automation = std::move(points);

    // The statuses the automation tells, from the segment in force at clock 0.
    const auto& p = in.automation;
    // k ends at the last point at or before clock 0. The start is streaming when the next point
    // ramps: with points at -10 and a ramp to 50, k is 0 and the input starts streaming.
    size_t k = 0;
    while (k + 1 < p.size() && p[k + 1].clock <= 0) ++k;
    int32_t status = k + 1 < p.size() && p[k + 1].ramp ? STATUS_STREAMING : STATUS_STILL;
    in.setting_status = status;
    in.automation_status.clear();
    // Passing 0 as after skips the points already folded into setting_status. For example, [0:0,
    // ramp to 100:1, 200:1] starts streaming and yields one CHANGED_ONCE at clock 100; the equal
    // value at 200 yields nothing.
    AutomationStatuses(p, 0, status, p[k].value, in.automation_status);
}

void Patch::ChangeSetting(PinRef input, std::vector<Breakpoint> points)
{
    if (!m_started) throw PatchError("a setting changes while the patch runs; before, set it");
    Input& in = InputAt(input, "setting", true);
    if (!in.has_setting) throw PatchError("an input without a value or automation has no setting to change");
    // The new points must start at the current clock, so FillInputs never needs the old
    // breakpoints again.
    if (points.empty() || points.front().clock != m_clock)
        throw PatchError("a changed setting starts at the current clock");
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].clock < points[i - 1].clock) throw PatchError("automation points must be in order of time");
    in.automation = std::move(points);
    // Statuses not yet told from the old automation are dropped with it.
    in.segment = 0;
    in.automation_status.clear();
    in.automation_told = 0;
    // Statuses from the first point on, which is always told: a value held
    // as NaN differs from every value.
    AutomationStatuses(in.automation, m_clock - 1, STATUS_STILL, std::numeric_limits<float>::quiet_NaN(),
                       in.automation_status);
}

void Patch::AutomationStatuses(const std::vector<Breakpoint>& p, int64_t after, int32_t status, float held,
                               std::vector<std::pair<int64_t, int32_t>>& statuses)
{
    // A point followed by a ramp starts streaming, which is told once. A point without a ramp
    // tells CHANGED_ONCE when it ends streaming or changes the held value. An equal value after
    // still tells nothing.
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].clock <= after) continue;
        const bool ramp_follows = i + 1 < p.size() && p[i + 1].ramp;
        if (ramp_follows) {
            if (status != STATUS_STREAMING) statuses.push_back({p[i].clock, STATUS_STREAMING});
            status = STATUS_STREAMING;
        } else if (status == STATUS_STREAMING || p[i].value != held) {
            statuses.push_back({p[i].clock, STATUS_CHANGED_ONCE});
            status = STATUS_STILL;
        }
        held = p[i].value;
    }
}

void Patch::SetList(PinRef input, int16_t value)
{
    Input& in = InputAt(input, "list");
    in.has_list_start = true;
    in.list_start = value;
}

void Patch::SetListSteps(PinRef input, const std::vector<ListStep>& steps)
{
    Input& in = InputAt(input, "list");
    for (const ListStep& step : steps) {
        // Steps at clock 0 or before become the value the pin opens with; the last such step wins.
        if (step.clock <= 0) {
            in.has_list_start = true;
            in.list_start = step.value;
        } else {
            // Later steps are scheduled as list events when the module opens.
            in.list_steps.push_back(step);
        }
    }
}

void Patch::OrderModules()
{
    // Kahn's order; among modules ready at once, the one added first runs first.
    const size_t count = m_modules.size();
    std::vector<std::vector<size_t>> next(count);
    // Counts wires, not feeding modules. Two wires from one source count twice and are taken back
    // twice, because next holds that source's entry twice.
    std::vector<int32_t> waiting(count, 0);
    for (size_t m = 0; m < count; ++m)
        for (const Input& input : m_modules[m]->inputs)
            for (const Input::Wire& wire : input.wires) {
                next[static_cast<size_t>(wire.from.module)].push_back(m);
                ++waiting[m];
            }
    m_order.clear();
    std::vector<bool> done(count, false);
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t m = 0; m < count; ++m) {
            if (done[m] || waiting[m] != 0) continue;
            done[m] = true;
            progress = true;
            m_order.push_back(static_cast<int32_t>(m));
            for (size_t n : next[m]) --waiting[n];
            // Restarting the scan from module 0 after each pick makes the lowest-numbered ready
            // module run first.
            break;
        }
    }
    // Every module placed means the wires form no cycle.
    if (m_order.size() == count) return;

    // Name one cycle: walk back along wires from a module that still waits until
    // a module repeats. A waiting module always has a feeder that waits too.
    const auto waiting_feeder = [&](size_t m) {
        for (const Input& input : m_modules[m]->inputs)
            for (const Input::Wire& wire : input.wires)
                if (!done[static_cast<size_t>(wire.from.module)]) return static_cast<size_t>(wire.from.module);
        return m;
    };
    size_t at = 0;
    while (done[at]) ++at;
    std::vector<size_t> path;
    std::vector<int32_t> seen(count, -1);
    // seen holds each module's position in path; the walk stops at the first module met twice. For
    // example, path A, B, C returning to B gives the cycle [B, C]. Each step goes to a feeder, so
    // reversing it reads C -> B -> C in the signal's direction.
    while (seen[at] < 0) {
        seen[at] = static_cast<int32_t>(path.size());
        path.push_back(at);
        at = waiting_feeder(at);
    }
    std::vector<size_t> cycle(path.begin() + seen[at], path.end());
    std::reverse(cycle.begin(), cycle.end());  // in the direction of the signal
    std::string names;
    for (size_t m : cycle) names += "'" + m_modules[m]->name + "' -> ";
    throw PatchError("the wires form a cycle: " + names + "'" + m_modules[cycle.front()]->name + "'");
}

void Patch::Start()
{
    // A second Start does nothing.
    if (m_started) return;
    OrderModules();
    for (auto& module : m_modules)
        for (Input& input : module->inputs) {
            // One slot per source, all still, then slot 0 takes the setting's starting status.
            input.source_status.assign(input.WireSource(input.wires.size()), STATUS_STILL);
            if (input.has_setting) input.source_status[0] = input.setting_status;
        }
    // Opening in run order means that, by the time an upstream module reports during its open, the
    // downstream module is not open yet, so the report is only recorded.
    for (int32_t module : m_order) OpenModule(module);
    m_started = true;
}

void Patch::OpenModule(int32_t number)
{
    Module& module = At(number);
    ModuleInstance& instance = *module.instance;
    const auto& pins = instance.Pins();
    for (size_t pin = 0; pin < pins.size(); ++pin) {
        Input& input = module.inputs[pin];
        const int32_t index = static_cast<int32_t>(pin);
        // Set before Open, so HOST_IS_PIN_CONNECTED answers true from open on.
        if (input.HasSource()) instance.SetConnected(index, true);
        // PresetList must come before Open, which writes the value into the module's variable.
        if (input.has_list_start) instance.PresetList(index, input.list_start);
    }
    instance.Open();
    module.open = true;
    // Every input's status at the start, as the host tells a patch that starts.
    for (size_t pin = 0; pin < pins.size(); ++pin) {
        if (pins[pin].direction != DR_IN) continue;
        Input& input = module.inputs[pin];
        // Combines every status recorded so far, including reports from modules that opened
        // earlier.
        input.told_status = CombinedStatus(input.source_status);
        instance.SetInputStatus(static_cast<int32_t>(pin), input.told_status, m_clock);
        // Each step becomes an event at its own clock, delivered inside the block that reaches it.
        for (const ListStep& step : input.list_steps)
            instance.SetList(static_cast<int32_t>(pin), step.value, step.clock);
    }
}

void Patch::OnOutputStatus(int32_t module, int32_t pin, int32_t status, int64_t clock)
{
    const Module& source = At(module);
    // Reports for pins outside the module's pin list are ignored.
    if (pin < 0 || static_cast<size_t>(pin) >= source.feeds.size()) return;
    for (const auto& [input, number] : source.feeds[static_cast<size_t>(pin)])
        SourceStatus(input, At(input.module).inputs[static_cast<size_t>(input.pin)].WireSource(number), status, clock);
}

void Patch::SourceStatus(PinRef pin, size_t source, int32_t status, int64_t clock)
{
    Module& module = At(pin.module);
    Input& input = module.inputs[static_cast<size_t>(pin.pin)];
    // The slot list grows if a report names a source beyond it.
    if (source >= input.source_status.size()) input.source_status.resize(source + 1, STATUS_STILL);
    input.source_status[source] = status;
    // Recorded only; OpenModule tells the combined status when this module opens.
    if (!module.open) return;  // told with every other input when it opens

    int32_t tell = status;
    // With one source, every report passes through unchanged. With several, the module hears a
    // change only when the combined status changes. For example, with wires a streaming and b
    // still, a reporting STATUS_STILL makes the sum settle, so CHANGED_ONCE is told once.
    if (input.source_status.size() > 1) {
        // Several sources: tell only what changes the sum's status.
        if (CombinedStatus(input.source_status) == STATUS_STREAMING) {
            if (input.told_status == STATUS_STREAMING) return;
            tell = STATUS_STREAMING;
        } else if (status == STATUS_CHANGED_ONCE || input.told_status == STATUS_STREAMING) {
            tell = STATUS_CHANGED_ONCE;
        } else {
            return;
        }
    }
    input.told_status = tell;
    module.instance->SetInputStatus(pin.pin, tell, clock);
}

// Statuses due before the block's end are told at their own clocks, so the instance splits its
// block there. This runs before FillInputs and the instance's RunBlock.
void Patch::FeedAutomationStatus(int32_t number, int64_t end)
{
    Module& module = At(number);
    for (size_t pin = 0; pin < module.inputs.size(); ++pin) {
        Input& input = module.inputs[pin];
        while (input.automation_told < input.automation_status.size() &&
               input.automation_status[input.automation_told].first < end) {
            const auto [clock, status] = input.automation_status[input.automation_told++];
            SourceStatus({number, static_cast<int32_t>(pin)}, 0, status, clock);
        }
    }
}

void Patch::FillInputs(int32_t number, int32_t count)
{
    Module& module = At(number);
    for (size_t pin = 0; pin < module.inputs.size(); ++pin) {
        Input& input = module.inputs[pin];
        // An input with no setting and no wire keeps whatever its buffer holds.
        if (!input.HasSource()) continue;
        float* buffer = module.instance->Buffer(static_cast<int32_t>(pin));
        const auto& p = input.automation;
        if (p.empty()) {
            std::fill_n(buffer, count, input.has_setting ? input.constant : 0.0f);
        } else {
            for (int32_t i = 0; i < count; ++i) {
                const int64_t clock = m_clock + i;
                while (input.segment + 1 < p.size() && p[input.segment + 1].clock <= clock) ++input.segment;
                const Breakpoint& at = p[input.segment];
                float value = at.value;
                // Below the first point the input holds that point's value. Because the next point
                // lies beyond clock, the span in the division is never zero. With points at 100
                // (value 0) and a ramp to 200 (value 1), sample 150 gives t = 0.5 and the value
                // 0.5.
                if (clock >= at.clock && input.segment + 1 < p.size() && p[input.segment + 1].ramp) {
                    const Breakpoint& to = p[input.segment + 1];
                    // Computed in double so long clocks keep their precision.
                    const double t = static_cast<double>(clock - at.clock) / static_cast<double>(to.clock - at.clock);
                    value = static_cast<float>(at.value + (static_cast<double>(to.value) - at.value) * t);
                }
                buffer[i] = value;
            }
        }
        // The upstream module has already run this block because m_order puts sources first, so
        // its buffer holds this block's samples from element 0.
        for (const Input::Wire& wire : input.wires) {
            const float* from = At(wire.from.module).instance->Buffer(wire.from.pin);
            for (int32_t i = 0; i < count; ++i) buffer[i] += from[i] * wire.gain;
        }
    }
}

void Patch::RunBlock(int32_t count)
{
    if (!m_started) throw PatchError("the patch has not started");
    // A block must fit the buffers each instance was opened with.
    if (count < 1 || count > m_options.block_size)
        throw PatchError("a block of " + std::to_string(count) + " samples does not fit blocks of " +
                         std::to_string(m_options.block_size));
    const int64_t end = m_clock + count;
    for (int32_t module : m_order) {
        FeedAutomationStatus(module, end);
        FillInputs(module, count);
        At(module).instance->RunBlock(count);
    }
    // Advanced once, after every module has run, so each module's FillInputs sees the block's
    // starting clock.
    m_clock = end;
}

// Reads any pin's buffer; after RunBlock it holds the last block's samples.
const float* Patch::Samples(PinRef pin) const { return Instance(pin.module).Buffer(pin.pin); }

}  // namespace vorla::host
