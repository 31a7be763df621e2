// The modules through their LV2 plug-ins against the same modules through the
// substitute host, with the same settings and the same input samples.
//
// The plug-in tells the module its inputs' statuses from the samples
// (input_status.h); the host row tells the module the same statuses at the same
// clocks, so that both rows make the module do the same work, and what the
// plug-in row costs on top is the plug-in's own: reading every signal port to
// fill the module's inputs or to learn that they stayed at rest, deriving the
// statuses, and its per-run bookkeeping. Before it is
// timed, the plug-in row runs a host twin beside it and checks that both give
// the same output bits block for block.
//
// The cheap modules are also measured against one pass over their ports
// (lv2/<module>/pass): every signal input read and the output written once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "floors.h"
#include "input_status.h"
#include "lv2_rig.h"
#include "rig.h"
#include "suite.h"

namespace vorla::bench {

namespace {

// One comparison's setup: the module, its list values, and its input samples,
// the same in every block.
struct Lv2Scenario {
    Lv2Comparison comparison;
    std::vector<std::pair<int32_t, int16_t>> lists;          // (pin, entry value); others at their defaults
    std::function<void(host::ModuleInstance&)> fill_inputs;  // writes the input buffers of an opened object
};

// Blocks run before timing (the module past its start, the statuses steady),
// and blocks whose output bits are compared after them.
constexpr int kWarmBlocks = 8;
constexpr int kCheckBlocks = 4;

// A pin's status told in the last warm block, at `offset` samples into it.
struct StatusTell {
    int32_t pin;
    int32_t status;
    int64_t offset;
};

// The module through the substitute host, opened as the plug-in opens it, told
// the statuses the plug-in would derive from the same samples.
class HostSide {
public:
    HostSide(const Lv2Scenario& scenario, const lv2::PluginLayout& layout)
    {
        host::InstanceOptions options = BlockOptions();
        options.announce_inputs = true;
        options.hold_outputs_while_asleep = true;
        m_module = std::make_unique<host::ModuleInstance>(BundleLibrary(scenario.comparison.module), options);
        for (const host::PinDescription& pin : m_module->Pins())
            if (pin.direction == DR_IN) m_module->SetConnected(pin.index, true);
        m_module->ReserveEvents(1024);
        for (const lv2::PortDescription& port : layout.ports) {
            if (port.kind == lv2::PortKind::kList) {
                m_module->PresetList(port.pin, static_cast<int16_t>(ListValue(scenario, port)));
            } else if (port.kind == lv2::PortKind::kFlag) {
                void* variable = m_module->Pins()[static_cast<size_t>(port.pin)].variable;
                if (variable != nullptr) *static_cast<uint8_t*>(variable) = port.default_value > 0.5f ? 1 : 0;
            } else if (port.kind == lv2::PortKind::kKnob) {
                m_inputs.push_back({port.pin, {}});
            }
        }
        m_module->on_panel_message = [](int32_t, const void*, int32_t) {};
        m_module->Open();
        scenario.fill_inputs(*m_module);
        m_tells.reserve(static_cast<size_t>(m_inputs.size()) *
                        static_cast<size_t>(lv2::InputStatus::MaxTellsPerScan(kBlock)));
    }

    // The list value the scenario sets for a list port, else the port's default.
    static int32_t ListValue(const Lv2Scenario& scenario, const lv2::PortDescription& port)
    {
        for (const auto& [pin, value] : scenario.lists)
            if (pin == port.pin) return value;
        return lv2::NearestEntry(port, port.default_value);
    }

    host::ModuleInstance& Module() { return *m_module; }

    // One block with the statuses derived from the samples, as the plug-in does;
    // they are kept for Replay.
    void Warm()
    {
        const int64_t start = m_module->Clock();
        m_tells.clear();
        for (Input& input : m_inputs) {
            const int32_t pin = input.pin;
            input.status.Scan(m_module->Buffer(pin), kBlock, start, [&](int32_t status, int64_t clock) {
                m_module->SetInputStatus(pin, status, clock);
                m_tells.push_back({pin, status, clock - start});
            });
        }
        m_module->RunBlock(kBlock);
    }

    // One block told the statuses of the last warm block at the same offsets.
    void Replay()
    {
        const int64_t start = m_module->Clock();
        for (const StatusTell& tell : m_tells) m_module->SetInputStatus(tell.pin, tell.status, start + tell.offset);
        m_module->RunBlock(kBlock);
    }

private:
    struct Input {
        int32_t pin;              // an audio input pin
        lv2::InputStatus status;  // as the plug-in derives it
    };
    std::unique_ptr<host::ModuleInstance> m_module;
    std::vector<Input> m_inputs;
    std::vector<StatusTell> m_tells;  // the last warm block's
};

lv2::PluginLayout LayoutOfModule(const std::string& module)
{
    const host::ModuleInstance described(BundleLibrary(module));
    return lv2::LayoutOf(module, BundleLibrary(module), described);
}

void HostRow(benchmark::State& state, const Lv2Scenario& scenario)
{
    HostSide host(scenario, LayoutOfModule(scenario.comparison.module));
    for (int b = 0; b < kWarmBlocks; ++b) host.Warm();
    for (auto _ : state) {
        host.Replay();
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, kBlock);
}

// Whether every output port holds the host's output buffer, bit for bit.
bool SameOutputs(Lv2Plugin& plugin, host::ModuleInstance& module)
{
    const auto& ports = plugin.Layout().ports;
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i].kind == lv2::PortKind::kOutput &&
            std::memcmp(plugin.Audio(static_cast<int32_t>(i)), module.Buffer(ports[i].pin),
                        static_cast<size_t>(kBlock) * sizeof(float)) != 0)
            return false;
    return true;
}

void PluginRow(benchmark::State& state, const Lv2Scenario& scenario)
{
    Lv2Plugin plugin(scenario.comparison.module);
    HostSide twin(scenario, plugin.Layout());
    // Every input reaches the module as knob / 10 + signal: knobs at 0 and the
    // host's input samples in the signal ports give the module the same samples.
    const auto& ports = plugin.Layout().ports;
    for (size_t i = 0; i < ports.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        if (ports[i].kind == lv2::PortKind::kKnob) plugin.Control(index) = 0.0f;
        if (ports[i].kind == lv2::PortKind::kSignal)
            std::memcpy(plugin.Audio(index), twin.Module().Buffer(ports[i].pin),
                        static_cast<size_t>(kBlock) * sizeof(float));
        if (ports[i].kind == lv2::PortKind::kList)
            plugin.Control(index) = static_cast<float>(HostSide::ListValue(scenario, ports[i]));
    }
    plugin.Activate();
    for (int b = 0; b < kWarmBlocks + kCheckBlocks; ++b) {
        if (b < kWarmBlocks) twin.Warm();
        else twin.Replay();
        plugin.Run(static_cast<uint32_t>(kBlock));
        if (!SameOutputs(plugin, twin.Module())) {
            state.SkipWithError("the plug-in's output differs from the host's");
            return;
        }
    }
    for (auto _ : state) {
        plugin.Run(static_cast<uint32_t>(kBlock));
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, kBlock);
}

// Pins of the modules set here.
constexpr int32_t kDurvaneTime = 0, kDurvanePitchMode = 2, kDurvaneTimeMode = 3;
constexpr int32_t kVimbelContour = 5;
constexpr int32_t kRuzoduruGate = 0, kRuzoduruPartials = 24, kRuzoduruVoices = 27;

std::vector<Lv2Scenario> Scenarios()
{
    auto envelope = [](bool curves) {
        return [curves](host::ModuleInstance& module) { HoldEnvelopeNote(module, curves); };
    };
    auto durvane = [](int32_t time_mode) {
        return [time_mode](host::ModuleInstance& module) { FillDurvaneTimes(module.Buffer(kDurvaneTime), time_mode); };
    };
    const auto vimbel = [](host::ModuleInstance& module) { HoldVimbelInputs(module); };
    std::vector<Lv2Scenario> scenarios = {
        {{"ovenda note cycle", "ovenda", "ovenda-note", true}, {}, envelope(false)},
        {{"morvet note cycle", "morvet", "morvet-note", true}, {}, envelope(true)},
        {{"durvane Oct s", "durvane", "durvane-Oct-s", true},
         {{kDurvanePitchMode, 0}, {kDurvaneTimeMode, 0}},
         durvane(0)},
        {{"durvane Hz ms", "durvane", "durvane-Hz-ms", true},
         {{kDurvanePitchMode, 2}, {kDurvaneTimeMode, 1}},
         durvane(1)},
        {{"vimbel contour 0", "vimbel", "vimbel-contour-0", false}, {{kVimbelContour, 0}}, vimbel},
        {{"vimbel contour 32", "vimbel", "vimbel-contour-32", false}, {{kVimbelContour, 32}}, vimbel},
    };
#ifdef VORLA_BENCH_RUZODURU
    scenarios.push_back({{"ruzoduru defaults", "ruzoduru", "ruzoduru-defaults", false},
                         {{kRuzoduruPartials, 256}, {kRuzoduruVoices, 1}},
                         [](host::ModuleInstance& module) { Hold(module, kRuzoduruGate, 1.0f); }});
#endif
    return scenarios;
}

}  // namespace

std::string Lv2PluginRow(const Lv2Comparison& comparison) { return "lv2/" + comparison.row; }
std::string Lv2HostRow(const Lv2Comparison& comparison) { return "lv2/" + comparison.row + "/host"; }
std::string Lv2PassRow(const Lv2Comparison& comparison) { return "lv2/" + comparison.module + "/pass"; }

std::vector<Lv2Comparison> Lv2Comparisons()
{
    std::vector<Lv2Comparison> comparisons;
    for (const Lv2Scenario& scenario : Scenarios()) comparisons.push_back(scenario.comparison);
    return comparisons;
}

void RegisterLv2Benchmarks()
{
    std::vector<std::string> passes;
    for (const Lv2Scenario& scenario : Scenarios()) {
        const Lv2Comparison& comparison = scenario.comparison;
        benchmark::RegisterBenchmark(Lv2PluginRow(comparison).c_str(), PluginRow, scenario);
        benchmark::RegisterBenchmark(Lv2HostRow(comparison).c_str(), HostRow, scenario);
        const std::string pass = Lv2PassRow(comparison);
        if (!comparison.cheap || std::find(passes.begin(), passes.end(), pass) != passes.end()) continue;
        passes.push_back(pass);
        int32_t signal_inputs = 0;
        for (const lv2::PortDescription& port : LayoutOfModule(comparison.module).ports)
            if (port.kind == lv2::PortKind::kSignal) ++signal_inputs;
        benchmark::RegisterBenchmark(pass.c_str(), RunBufferPasses, signal_inputs);
    }
}

}  // namespace vorla::bench
