// vorla_scenarios: runs the scenario table against the module libraries of this
// build and writes every output as raw floats, or compares two such runs (one
// per platform) sample by sample.
//
//   vorla_scenarios run <directory>
//       For every module built with this program, its scenarios (or a generic
//       one): <directory>/<scenario>.<pin>.f32 per float output, little-endian;
//       <directory>/<scenario>.paint with the pixels (0x00BBGGRR) of every
//       picture its panel painted, where it shows one;
//       <directory>/<scenario>.log with the output statuses and sleep changes;
//       <directory>/manifest.txt naming the scenarios run.
//   vorla_scenarios compare <reference directory> <other directory>
//       Compares two runs by each scenario's rule, prints the largest difference
//       per scenario and per module, and fails on any disagreement.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host_error.h"
#include "module_instance.h"
#include "module_library.h"
#include "panel_instance.h"
#include "scenario.h"

#if defined(_WIN32)
#include "canvas_win32.h"
#else
#include "canvas.h"
#endif

namespace {

using namespace vorla::crossplatform;
using vorla::host::HostError;
using vorla::host::InstanceOptions;
using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;
using vorla::host::PinDescription;
using vorla::host::Canvas;
using vorla::host::PanelInstance;

// The output token in the manifest for a scenario's painted pictures.
constexpr int32_t kPaintOutput = -1;

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string PluginPath(const std::string& module)
{
    return std::string(VORLA_PLUGIN_DIR) + "/" + module + VORLA_PLUGIN_SUFFIX;
}

// The scenarios for the modules of this build, in table order; a module without
// an entry gets the generic scenario.
std::vector<Scenario> ScenariosToRun()
{
    std::vector<Scenario> chosen;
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

const Scenario* FindScenario(const std::string& name)
{
    for (const Scenario& scenario : AllScenarios())
        if (scenario.name == name) return &scenario;
    return nullptr;
}

Comparison RuleOf(const std::string& name, const std::string& module)
{
    const Scenario* scenario = FindScenario(name);
    return scenario != nullptr ? scenario->comparison : GenericScenario(module).comparison;
}

int32_t RequirePin(const ModuleInstance& module, const std::string& name)
{
    const int32_t pin = module.FindPin(name);
    if (pin < 0) throw HostError("module has no pin named '" + name + "'");
    return pin;
}

// Raw 32-bit words (floats or pixels), in the machine's (little-endian) order.
template <class Word>
void WriteWords(const std::filesystem::path& path, const std::vector<Word>& words)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * sizeof(Word)));
    if (!file) throw HostError("cannot write " + path.string());
}

template <class Word>
std::vector<Word> ReadWords(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw HostError("cannot read " + path.string());
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<Word> words(bytes.size() / sizeof(Word));
    if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * sizeof(Word));
    return words;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw HostError("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Renders one scenario and writes its outputs into `directory`; answers the
// output pins written.
std::vector<int32_t> RunScenario(const Scenario& scenario, const std::filesystem::path& directory)
{
    const ModuleLibrary library(PluginPath(scenario.module));
    InstanceOptions options;
    options.sample_rate = scenario.sample_rate;
    options.block_size = scenario.block_size;
    ModuleInstance module(library, options);

    std::ostringstream log;
    module.on_output_status = [&log](int32_t pin, int32_t status, int64_t clock) {
        log << "status " << pin << ' ' << status << ' ' << clock << '\n';
    };
    for (const std::string& name : scenario.connected) module.SetConnected(RequirePin(module, name), true);
    module.Open();

    std::unique_ptr<PanelInstance> panel;
    std::unique_ptr<Canvas> canvas;
    std::vector<uint32_t> pictures;
    if (scenario.panel.shown) {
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
    for (const PinDescription& pin : module.Pins()) {
        if (pin.datatype != DT_FSAMPLE) continue;
        if (pin.direction == DR_OUT) {
            outputs.push_back(pin.index);
            continue;
        }
        const bool named = std::any_of(driven.begin(), driven.end(),
                                       [&pin](const auto& d) { return d.first == pin.index; });
        if (!named && scenario.drive_other_inputs)
            driven.emplace_back(pin.index, RandomSteps(static_cast<uint32_t>(pin.index) + 1u, 0.05, -1.0f, 1.0f));
    }
    for (const auto& [pin, signal] : driven)
        if (signal.varies) module.SetInputStatus(pin, STATUS_STREAMING);

    std::vector<std::pair<double, std::pair<int32_t, int16_t>>> lists;
    for (const ListChange& change : scenario.lists)
        lists.push_back({change.at_seconds, {RequirePin(module, change.pin), change.value}});
    std::stable_sort(lists.begin(), lists.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t next_list = 0;

    const double rate = scenario.sample_rate;
    const auto total = static_cast<int64_t>(scenario.seconds * rate);
    std::vector<std::vector<float>> rendered(outputs.size());
    for (auto& samples : rendered) samples.reserve(static_cast<size_t>(total));
    bool asleep = false;
    for (int64_t start = 0; start < total; start += scenario.block_size) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(scenario.block_size, total - start));
        const auto block_end = static_cast<double>(start + count) / rate;
        while (next_list < lists.size() && lists[next_list].first < block_end) {
            module.SetList(lists[next_list].second.first, lists[next_list].second.second);
            ++next_list;
        }
        for (const auto& [pin, signal] : driven) {
            float* buffer = module.Buffer(pin);
            for (int32_t i = 0; i < count; ++i) buffer[i] = signal.value(start + i, rate);
        }
        module.RunBlock(count);
        for (size_t o = 0; o < outputs.size(); ++o) {
            const float* buffer = module.Buffer(outputs[o]);
            rendered[o].insert(rendered[o].end(), buffer, buffer + count);
        }
        if (panel != nullptr && panel->RepaintRequested()) {
            canvas->Fill(0);
            panel->Paint(canvas->Dc(), canvas->Width(), canvas->Height());
            for (int32_t y = 0; y < canvas->Height(); ++y)
                for (int32_t x = 0; x < canvas->Width(); ++x) pictures.push_back(canvas->Pixel(x, y));
        }
        if (module.Asleep() != asleep) {
            asleep = module.Asleep();
            log << (asleep ? "asleep " : "awake ") << module.Clock() << '\n';
        }
    }

    for (size_t o = 0; o < outputs.size(); ++o)
        WriteWords(directory / (scenario.name + "." + std::to_string(outputs[o]) + ".f32"), rendered[o]);
    if (panel != nullptr) {
        WriteWords(directory / (scenario.name + ".paint"), pictures);
        outputs.push_back(kPaintOutput);
        panel->AttachModule(nullptr);
    }
    std::ofstream(directory / (scenario.name + ".log"), std::ios::binary) << log.str();
    return outputs;
}

int Run(const std::filesystem::path& directory)
{
    std::filesystem::create_directories(directory);
    std::ofstream manifest(directory / "manifest.txt", std::ios::binary);
    for (const Scenario& scenario : ScenariosToRun()) {
        manifest << scenario.name << ' ' << scenario.module;
        for (int32_t pin : RunScenario(scenario, directory)) manifest << ' ' << pin;
        manifest << '\n';
    }
    manifest.close();
    return manifest ? 0 : 1;
}

// Differences between two float sequences, by a comparison rule.
struct Difference {
    size_t samples = 0;
    size_t differing = 0;       // samples whose bits differ
    size_t out_of_rule = 0;     // samples that break the rule
    double largest = 0.0;       // largest absolute difference of finite samples
    size_t first_bad = SIZE_MAX;
};

bool SameBits(float a, float b)
{
    uint32_t x = 0;
    uint32_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

Difference Compare(const std::vector<float>& reference, const std::vector<float>& other, const Comparison& rule)
{
    Difference d;
    d.samples = std::min(reference.size(), other.size());
    for (size_t i = 0; i < d.samples; ++i) {
        const float a = reference[i];
        const float b = other[i];
        if (SameBits(a, b)) continue;
        ++d.differing;
        bool within = false;
        if (std::isnan(a) || std::isnan(b)) {
            within = !rule.exact && std::isnan(a) && std::isnan(b);
        } else if (std::isfinite(a) && std::isfinite(b)) {
            const double difference = std::fabs(static_cast<double>(a) - static_cast<double>(b));
            d.largest = std::max(d.largest, difference);
            within = !rule.exact && difference <= rule.tolerance * std::max(1.0, std::fabs(static_cast<double>(a)));
        }
        if (!within) {
            ++d.out_of_rule;
            if (d.first_bad == SIZE_MAX) d.first_bad = i;
        }
    }
    if (reference.size() != other.size()) ++d.out_of_rule;
    return d;
}

// One line per scenario: its name, its module and the output pins written.
struct RunEntry {
    std::string module;
    std::vector<int32_t> outputs;
    friend bool operator==(const RunEntry& a, const RunEntry& b)
    {
        return a.module == b.module && a.outputs == b.outputs;
    }
};

std::map<std::string, RunEntry> ReadManifest(const std::filesystem::path& directory)
{
    std::map<std::string, RunEntry> entries;
    std::istringstream lines(ReadText(directory / "manifest.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        RunEntry entry;
        if (!(words >> name >> entry.module)) continue;
        for (int32_t pin = 0; words >> pin;) entry.outputs.push_back(pin);
        entries[name] = entry;
    }
    return entries;
}

std::string RuleText(const Comparison& rule)
{
    if (rule.exact) return "exact";
    std::ostringstream text;
    text << "within " << std::setprecision(1) << rule.tolerance;
    return text.str();
}

// Pixels of two runs' painted pictures that differ (a length difference counts).
size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t differing = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

int CompareRuns(const std::filesystem::path& reference, const std::filesystem::path& other)
{
    const auto reference_entries = ReadManifest(reference);
    bool ok = !reference_entries.empty() && reference_entries == ReadManifest(other);
    if (!ok) std::cout << "the two runs did not run the same scenarios with the same outputs\n";

    struct Summary {
        double largest = 0.0;
        size_t samples = 0;
        size_t differing = 0;
        size_t pixels = 0;
        size_t differing_pixels = 0;
    };
    std::map<std::string, Summary> modules;
    const auto row = [](const std::string& name, const std::string& rule, size_t count, size_t differing) {
        std::cout << std::left << std::setw(28) << name << std::setw(14) << rule << std::right << std::setw(10)
                  << count << std::setw(10) << differing;
    };
    std::cout << std::left << std::setw(28) << "scenario" << std::setw(14) << "rule" << std::right << std::setw(10)
              << "samples" << std::setw(10) << "differ" << std::setw(12) << "largest" << '\n';
    for (const auto& [name, entry] : reference_entries) {
        const Comparison rule = RuleOf(name, entry.module);
        Summary& summary = modules[entry.module];
        Difference total;
        bool has_samples = false;
        for (int32_t pin : entry.outputs) {
            if (pin == kPaintOutput) {
                const std::string file = name + ".paint";
                const auto pixels = ReadWords<uint32_t>(reference / file);
                const size_t differing = DifferingPixels(pixels, ReadWords<uint32_t>(other / file));
                if (differing > 0) {
                    ok = false;
                    std::cout << "  " << file << ": " << differing << " pixel(s) differ\n";
                }
                row(name + " (panel)", "exact", pixels.size(), differing);
                std::cout << '\n';
                summary.pixels += pixels.size();
                summary.differing_pixels += differing;
                continue;
            }
            has_samples = true;
            const std::string file = name + "." + std::to_string(pin) + ".f32";
            const Difference d = Compare(ReadWords<float>(reference / file), ReadWords<float>(other / file), rule);
            if (d.out_of_rule > 0) {
                ok = false;
                std::cout << "  " << file << ": " << d.out_of_rule << " sample(s) break the rule, first at "
                          << (d.first_bad == SIZE_MAX ? std::string("the end") : "sample " + std::to_string(d.first_bad))
                          << '\n';
            }
            total.samples += d.samples;
            total.differing += d.differing;
            total.largest = std::max(total.largest, d.largest);
        }
        if (ReadText(reference / (name + ".log")) != ReadText(other / (name + ".log"))) {
            ok = false;
            std::cout << "  " << name << ": output statuses or sleep differ\n";
        }
        if (!has_samples) continue;
        row(name, RuleText(rule), total.samples, total.differing);
        std::cout << std::setw(12) << std::setprecision(3) << total.largest << '\n';
        summary.largest = std::max(summary.largest, total.largest);
        summary.samples += total.samples;
        summary.differing += total.differing;
    }

    std::cout << "\nlargest difference per module:\n";
    for (const auto& [module, summary] : modules) {
        std::cout << "  " << std::left << std::setw(10) << module << std::right;
        if (summary.samples > 0)
            std::cout << std::setw(12) << std::setprecision(3) << summary.largest << "  (" << summary.differing
                      << " of " << summary.samples << " samples not bit-identical)";
        if (summary.pixels > 0)
            std::cout << "  panel: " << summary.differing_pixels << " of " << summary.pixels << " pixels differ";
        std::cout << '\n';
    }
    std::cout << (ok ? "outputs agree\n" : "OUTPUTS DISAGREE\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 2 && args[0] == "run") return Run(args[1]);
        if (args.size() == 3 && args[0] == "compare") return CompareRuns(args[1], args[2]);
        std::cerr << "usage: vorla_scenarios run <directory>\n"
                     "       vorla_scenarios compare <reference directory> <other directory>\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vorla_scenarios: " << error.what() << '\n';
        return 1;
    }
}
