// Rendering the scenarios through the module libraries of this build.
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "host_error.h"
#include "module_instance.h"
#include "module_library.h"
#include "panel_instance.h"
#include "run_files.h"
#include "scenario.h"

#if defined(_WIN32)
#include "canvas_win32.h"
#else
#include "canvas.h"
#endif

namespace vorla::crossplatform {

namespace {

using host::Canvas;
using host::HostError;
using host::InstanceOptions;
using host::ModuleInstance;
using host::ModuleLibrary;
using host::PanelInstance;
using host::PinDescription;

// Empty parts are dropped, so "a,,b," gives {"a", "b"} and an empty string gives no modules at
// all.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Joins the folder, the module name and the build's library suffix with a forward slash.
std::string PluginPath(const std::string& plugin_dir, const std::string& module)
{
    return plugin_dir + "/" + module + VORLA_PLUGIN_SUFFIX;
}

// The scenarios for the modules of this build, in table order; a module without
// an entry gets the generic scenario.
std::vector<Scenario> ScenariosToRun()
{
    std::vector<Scenario> chosen;
    // Each built module takes all its table entries in table order; a module listed twice would
    // run its scenarios twice under the same names.
    for (const std::string& module : Split(VORLA_BUILT_MODULES, ',')) {
        bool found = false;
        for (const Scenario& scenario : AllScenarios()) {
            if (scenario.module != module) continue;
            chosen.push_back(scenario);
            found = true;
        }
        if (!found) chosen.push_back(GenericScenario(module));
    }
    return chosen;
}

// A negative FindPin answer becomes a HostError, so a misspelt pin name in the table stops the run
// instead of silently driving nothing.
int32_t RequirePin(const ModuleInstance& module, const std::string& name)
{
    const int32_t pin = module.FindPin(name);
    if (pin < 0) throw HostError("module has no pin named '" + name + "'");
    return pin;
}

// Renders one scenario with the module library from `plugin_dir` and writes its
// outputs into `directory`; answers the output pins written.
std::vector<int32_t> RunScenario(const Scenario& scenario, const std::string& plugin_dir,
                                 const std::filesystem::path& directory)
{
    // Declared first, so it is destroyed last, after the module and panel made from it.
    const ModuleLibrary library(PluginPath(plugin_dir, scenario.module));
    InstanceOptions options;
    options.sample_rate = scenario.sample_rate;
    options.block_size = scenario.block_size;
    ModuleInstance module(library, options);

    std::ostringstream log;
    module.on_output_status = [&log](int32_t pin, int32_t status, int64_t clock) {
        log << "status " << pin << ' ' << status << ' ' << clock << '\n';
    };
    // Connections are reported before Open.
    for (const std::string& name : scenario.connected) module.SetConnected(RequirePin(module, name), true);
    module.Open();

    std::unique_ptr<PanelInstance> panel;
    std::unique_ptr<Canvas> canvas;
    std::vector<uint32_t> pictures;
    if (scenario.panel.shown) {
        // A panel and a canvas exist only for a shown panel; everything below tests `panel` for
        // that.
        panel = std::make_unique<PanelInstance>(library);
        panel->AttachModule(&module);
        canvas = std::make_unique<Canvas>(scenario.panel.width, scenario.panel.height);
    }

    // Float inputs: the scenario's signals, or random steps, or the defaults.
    std::vector<std::pair<int32_t, Signal>> driven;
    for (const Input& input : scenario.inputs) {
        const int32_t pin = RequirePin(module, input.pin);
        driven.emplace_back(pin, input.signal);
    }
    std::vector<int32_t> outputs;
    // Float outputs are collected in pin order. A float input not named in the scenario gets
    // random steps only with drive_other_inputs, seeded with its index plus one (pin 0 gets seed
    // 1) so each pin differs; non-float pins are ignored.
    for (const PinDescription& pin : module.Pins()) {
        if (pin.datatype != DT_FSAMPLE) continue;
        if (pin.direction == DR_OUT) {
            outputs.push_back(pin.index);
            continue;
        }
        const bool named =
            std::any_of(driven.begin(), driven.end(), [&pin](const auto& d) { return d.first == pin.index; });
        if (!named && scenario.drive_other_inputs)
            driven.emplace_back(pin.index, RandomSteps(static_cast<uint32_t>(pin.index) + 1u, 0.05, -1.0f, 1.0f));
    }
    // Constants and one-value sequences are never reported streaming.
    for (const auto& [pin, signal] : driven)
        if (signal.varies) module.SetInputStatus(pin, STATUS_STREAMING);

    std::vector<std::pair<double, std::pair<int32_t, int16_t>>> lists;
    for (const ListChange& change : scenario.lists)
        lists.push_back({change.at_seconds, {RequirePin(module, change.pin), change.value}});
    // Stable, so changes at the same time keep table order and the later one is written last.
    std::stable_sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t next_list = 0;

    const double rate = scenario.sample_rate;
    // Truncated: 2.0 s at 44100 Hz gives 88200 samples.
    const auto total = static_cast<int64_t>(scenario.seconds * rate);
    std::vector<std::vector<float>> rendered(outputs.size());
    for (auto& samples : rendered) samples.reserve(static_cast<size_t>(total));
    bool asleep = false;
    // The last block may be short: 88200 samples in blocks of 512 are 172 full blocks and one of
    // 136.
    for (int64_t start = 0; start < total; start += scenario.block_size) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(scenario.block_size, total - start));
        const auto block_end = static_cast<double>(start + count) / rate;
        // A change is written before the block whose end passes its time. At 44100 Hz with
        // 512-sample blocks, a change at 1.5 s misses the block ending at 66048 (1.4977 s) and
        // lands on the one from 66048 to 66560.
        while (next_list < lists.size() && lists[next_list].first < block_end) {
            module.SetList(lists[next_list].second.first, lists[next_list].second.second);
            ++next_list;
        }
        for (const auto& [pin, signal] : driven) {
            float* buffer = module.Buffer(pin);
            // Signals take the absolute sample index, so the block size never changes the input
            // samples.
            for (int32_t i = 0; i < count; ++i) buffer[i] = signal.value(start + i, rate);
        }
        module.RunBlock(count);
        for (size_t o = 0; o < outputs.size(); ++o) {
            const float* buffer = module.Buffer(outputs[o]);
            // Each output file is the concatenation of every block's samples.
            rendered[o].insert(rendered[o].end(), buffer, buffer + count);
        }
        if (panel != nullptr && panel->RepaintRequested()) {
            // The canvas is cleared to 0 before every paint; each picture then adds width x height
            // pixels, row by row.
            canvas->Fill(0);
            panel->Paint(canvas->Dc(), canvas->Width(), canvas->Height());
            for (int32_t y = 0; y < canvas->Height(); ++y)
                for (int32_t x = 0; x < canvas->Width(); ++x) pictures.push_back(canvas->Pixel(x, y));
        }
        // Only changes of sleep are logged, with the module's clock.
        if (module.Asleep() != asleep) {
            asleep = module.Asleep();
            log << (asleep ? "asleep " : "awake ") << module.Clock() << '\n';
        }
    }

    for (size_t o = 0; o < outputs.size(); ++o)
        WriteWords(directory / (scenario.name + "." + std::to_string(outputs[o]) + ".f32"), rendered[o]);
    if (panel != nullptr) {
        WriteWords(directory / (scenario.name + ".paint"), pictures);
        // kPaintOutput in the list makes the manifest name the .paint file.
        outputs.push_back(kPaintOutput);
        // The panel is detached before the module and panel go out of scope.
        panel->AttachModule(nullptr);
    }
    // Written even when nothing was logged.
    std::ofstream(directory / (scenario.name + ".log"), std::ios::binary) << log.str();
    return outputs;
}

}  // namespace

int RenderAll(const std::filesystem::path& directory, const std::string& plugin_dir)
{
    std::filesystem::create_directories(directory);
    std::map<std::string, RunEntry> entries;
    // Entries are keyed by name, so the manifest lists scenarios by name rather than by table
    // order.
    for (const Scenario& scenario : ScenariosToRun()) {
        try {
            entries[scenario.name] = {scenario.module, RunScenario(scenario, plugin_dir, directory)};
        } catch (const HostError& error) {
            // The first failing scenario ends the run with its name prefixed, and no manifest is
            // written.
            throw HostError("scenario " + scenario.name + ": " + error.what());
        }
    }
    WriteManifest(directory, entries);
    // Failures arrive only as exceptions, so a finished run answers 0.
    return 0;
}

}  // namespace vorla::crossplatform
