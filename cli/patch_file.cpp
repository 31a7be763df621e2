/*
 * Builds a PatchFile from a patch's JSON. Reader checks the top-level keys and settings, creates
 * the host::Patch, adds each module with its inputs, connects the wires, and finally hands the
 * root to ReadOutputs. Modules go in before wires and outputs because both name pins as
 * "module.pin", which PatchFile::Signal resolves against modules already in the patch. Reader
 * inherits JsonReader privately, so its checks and Fail carry the patch file's path, and every
 * problem leaves as a FileError naming the place.
 */
#include "patch_file.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "automation.h"
#include "host_error.h"
#include "json_reader.h"
#include "patch_outputs.h"
#include "pin_text.h"

namespace vorla::cli {

namespace {

namespace fs = std::filesystem;

// Reads one patch file: the patch's settings, its modules with their inputs and
// its wires here; automation and outputs through their own readers. Every
// failure names the file and the place in it.
class Reader : private JsonReader {
public:
    // options is held by reference, so it must outlive the Reader; LoadPatchFile keeps the Reader
    // local to one call.
    Reader(const std::string& path, const LoadOptions& options) : JsonReader(path), m_options(options) {}

    PatchFile Read();

private:
    void ReadModules(const Json& modules, const std::set<std::string>& with_panel);
    void ReadInput(int32_t module, const std::string& pin_name, const Json& value, const std::string& place);
    void ReadWires(const Json& wires);

    const LoadOptions& m_options;
    // Filled in step by step and moved out at the end of Read, so Read is meant to run once per
    // Reader.
    PatchFile m_file;
};

PatchFile Reader::Read()
{
    const Json root = Parse();
    // Checked first, so a file that isn't an object fails as such before its keys are looked at.
    Object(root, "the file");
    CheckKeys(root, "the file",
              {"title", "description", "sample_rate", "block_size", "duration", "modules", "wires", "audio", "plots",
               "panels"});
    m_file.path = Path();
    // For "songs/drone.json" the name is "drone".
    m_file.name = fs::path(Path()).stem().string();
    if (root.contains("title")) m_file.title = Text(root["title"], "title");
    if (root.contains("description")) m_file.description = Text(root["description"], "description");

    // Settings the file leaves out keep the defaults of host::PatchOptions.
    host::PatchOptions options;
    if (root.contains("sample_rate"))
        options.sample_rate = static_cast<float>(Number(root["sample_rate"], "sample_rate", 1000.0, 768000.0));
    if (root.contains("block_size"))
        options.block_size = static_cast<int32_t>(Number(root["block_size"], "block_size", 1.0, 8192.0));
    // Number accepts a fraction and the cast drops it, so the raw value is compared: 64.5 becomes
    // 64, differs from 64.5 and fails.
    if (root.contains("block_size") && root["block_size"].get<double>() != options.block_size)
        Fail("block_size", "must be a whole number of samples");
    // A host's block size wins over the file's, but only after the file's own value has passed its
    // checks.
    if (m_options.block_size > 0) options.block_size = m_options.block_size;
    if (!root.contains("duration")) Fail("the file", "no \"duration\" (seconds to render)");
    m_file.duration = Number(root["duration"], "duration", 0.0, 3600.0);
    // Duration times rate, rounded to the nearest sample: 2.5 s at 48000 Hz gives 120000.
    m_file.total_samples = static_cast<int64_t>(std::llround(m_file.duration * options.sample_rate));
    // Catches 0, and durations under half a sample such as 0.00001 s at 44100 Hz, which round to
    // 0.
    if (m_file.total_samples < 1) Fail("duration", "must be at least one sample long");
    m_file.patch = std::make_unique<host::Patch>(options);

    // Panels are made with their modules: find which modules show one.
    std::set<std::string> with_panel;
    if (root.contains("panels")) {
        // This pass only collects module names for AddModule; entries that aren't objects with a
        // text "module" are passed over here.
        const Json& panels = Array(root["panels"], "panels");
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i].is_object() && panels[i].contains("module") && panels[i]["module"].is_string())
                with_panel.insert(panels[i]["module"].get<std::string>());
    }
    if (!root.contains("modules")) Fail("the file", "no \"modules\"");
    // Required, and read before the wires, since wires resolve pins of modules already added.
    ReadModules(root["modules"], with_panel);
    if (root.contains("wires")) ReadWires(root["wires"]);
    // Runs last, once every module and wire is in the patch.
    ReadOutputs(*this, root, m_file);
    return std::move(m_file);
}

void Reader::ReadModules(const Json& modules, const std::set<std::string>& with_panel)
{
    Array(modules, "modules");
    if (modules.empty()) Fail("modules", "the patch has no modules");
    // Library paths are taken relative to the patch file's folder, so "p/x.json" with "lib/a.so"
    // looks at p/lib/a.so. For a file given without a folder this is empty, and FindLibrary then
    // uses ".".
    const std::string base_dir = fs::path(Path()).parent_path().string();
    for (size_t i = 0; i < modules.size(); ++i) {
        std::string place = "modules[" + std::to_string(i) + "]";
        const Json& module = Object(modules[i], place);
        CheckKeys(module, place, {"name", "library", "inputs"});
        if (!module.contains("name")) Fail(place, "no \"name\"");
        const std::string name = Text(module["name"], place + ".name");
        // A dot would make "module.pin" ambiguous, since Signal splits at the first dot.
        if (name.empty() || name.find('.') != std::string::npos)
            Fail(place + ".name", "a module name must be non-empty and hold no '.'");
        // From here on the messages name the module too, as in modules[2] "osc".
        place += " " + Quoted(name);
        // Names must be unique, since wires, outputs and Signal find modules by name.
        if (m_file.patch->FindModule(name) >= 0)
            Fail(place, "a module called " + Quoted(name) + " is already in the patch");
        if (!module.contains("library")) Fail(place, "no \"library\"");
        const std::string library = Text(module["library"], place + ".library");
        std::string looked_at;
        const std::string path = FindLibrary(library, base_dir, m_options, &looked_at);
        if (path.empty())
            Fail(place + ".library", "module library " + Quoted(library) + " not found (looked for " + looked_at + ")",
                 kExitMissingLibrary);
        int32_t number = -1;
        try {
            // Modules listed under panels are created with their panel; a loading failure from the
            // host is reported at this module's library key.
            number = m_file.patch->AddModule(name, path, with_panel.count(name) != 0);
        } catch (const host::HostError& error) {
            Fail(place + ".library", error.what());
        }
        // Inputs are read after AddModule because ReadInput looks up the new instance's pins. Keys
        // run in file order, so the settings keep that order.
        if (module.contains("inputs")) {
            const Json& inputs = Object(module["inputs"], place + ".inputs");
            for (const auto& item : inputs.items()) {
                if (item.key() == "comment") continue;
                ReadInput(number, item.key(), item.value(), place + " inputs." + Quoted(item.key()));
            }
        }
    }
}

void Reader::ReadInput(int32_t module, const std::string& pin_name, const Json& value, const std::string& place)
{
    host::Patch& patch = *m_file.patch;
    const host::ModuleInstance& instance = patch.Instance(module);
    const int32_t index = instance.FindPin(pin_name);
    // An unknown name is reported with only the module's input pins, the ones a file may set.
    if (index < 0) {
        std::vector<std::string> inputs;
        for (const host::PinDescription& pin : instance.Pins())
            if (pin.direction == DR_IN) inputs.push_back(pin.name);
        Fail(place, "unknown pin; the inputs of " + Quoted(instance.Library().Description().name) + " are " +
                        JoinNames(inputs));
    }
    const host::PinDescription& pin = instance.Pins()[static_cast<size_t>(index)];
    if (pin.direction != DR_IN) Fail(place, "is an output; only inputs take values");
    const host::PinRef ref{module, index};
    // Built for each input, with the rate and duration that values over time are read against.
    const AutomationReader automation(*this, patch.Options().sample_rate, m_file.duration);
    InputSetting setting;
    setting.pin = ref;
    // A list pin takes an object as timed steps and anything else as one entry from the start;
    // either way the setting is recorded before returning.
    if (pin.datatype == DT_LIST) {
        if (value.is_object()) {
            patch.SetListSteps(ref, automation.ListSteps(pin, value, place));
            setting.kind = InputSetting::Kind::kListSteps;
        } else {
            setting.entry = automation.ListValue(pin, value, place);
            patch.SetList(ref, setting.entry);
            setting.kind = InputSetting::Kind::kList;
        }
        m_file.settings.push_back(setting);
        return;
    }
    // Apart from list pins, only float sample pins can be set.
    if (pin.datatype != DT_FSAMPLE) Fail(place, "pins of datatype " + std::to_string(pin.datatype) + " cannot be set");
    if (value.is_object()) {
        patch.SetAutomation(ref, automation.Breakpoints(value, place));
        setting.kind = InputSetting::Kind::kAutomation;
        m_file.settings.push_back(setting);
    } else if (value.is_number()) {
        // The number is kept as written, in tenths, and scaled by host::VORLA_PIN_TENTHS for the
        // patch; the setting keeps its default kind, kConstant.
        setting.tenths = value.get<double>();
        patch.SetValue(ref, static_cast<float>(setting.tenths / host::VORLA_PIN_TENTHS));
        m_file.settings.push_back(setting);
    } else {
        Fail(place, std::string("expected a number (in tenths: 10 is a sample value of 1.0) or an automation, found ") +
                        TypeName(value));
    }
}

void Reader::ReadWires(const Json& wires)
{
    // Each wire is either a two- or three-item list ["a.out", "b.in", gain] or an object with
    // from, to and an optional gain; the gain defaults to 1.
    Array(wires, "wires");
    for (size_t i = 0; i < wires.size(); ++i) {
        const std::string place = "wires[" + std::to_string(i) + "]";
        const Json& wire = wires[i];
        Json from, to, gain = 1.0;
        if (wire.is_array()) {
            if (wire.size() != 2 && wire.size() != 3)
                Fail(place, "expected [\"module.output\", \"module.input\"] or with a gain third");
            from = wire[0];
            to = wire[1];
            if (wire.size() == 3) gain = wire[2];
        } else if (wire.is_object()) {
            CheckKeys(wire, place, {"from", "to", "gain"});
            if (!wire.contains("from") || !wire.contains("to")) Fail(place, "a wire needs \"from\" and \"to\"");
            from = wire["from"];
            to = wire["to"];
            if (wire.contains("gain")) gain = wire["gain"];
        } else {
            Fail(place, std::string("expected a list or an object, found ") + TypeName(wire));
        }
        // Both ends must be text and go through Signal, which refuses list pins.
        const SignalRef source = m_file.Signal(Text(from, place + " from"), place + " from");
        const SignalRef target = m_file.Signal(Text(to, place + " to"), place + " to");
        // The gain must be from -1e6 to 1e6.
        const float scale = static_cast<float>(Number(gain, place + " gain", -1e6, 1e6));
        try {
            // A refusal from the patch becomes a FileError at this wire; wire_count counts only
            // the wires that were connected.
            m_file.patch->Connect(source.pin, target.pin, scale);
            ++m_file.wire_count;
        } catch (const host::PatchError& error) {
            Fail(place, error.what());
        }
    }
}

}  // namespace

// Splits at the first dot: "osc.out" gives module "osc" and pin "out". Since module names hold no
// dot, "a.b.c" is module "a" with pin "b.c".
SignalRef PatchFile::Signal(const std::string& text, const std::string& place) const
{
    const size_t dot = text.find('.');
    // Throws FileError directly with the file's path, since this is called outside the Reader too.
    if (dot == std::string::npos) throw FileError(path, place, "expected \"module.pin\", found " + Quoted(text));
    const std::string module_name = text.substr(0, dot);
    const std::string pin_name = text.substr(dot + 1);
    const int32_t module = patch->FindModule(module_name);
    if (module < 0) {
        std::vector<std::string> names;
        // The message lists every module, in patch order.
        for (int32_t m = 0; m < patch->ModuleCount(); ++m) names.push_back(patch->Name(m));
        throw FileError(path, place,
                        "no module called " + Quoted(module_name) + "; the modules are " + JoinNames(names));
    }
    const host::ModuleInstance& instance = patch->Instance(module);
    const int32_t pin = instance.FindPin(pin_name);
    if (pin < 0) {
        std::vector<std::string> names;
        for (const host::PinDescription& each : instance.Pins()) names.push_back(each.name);
        throw FileError(path, place,
                        Quoted(module_name) + " has no pin " + Quoted(pin_name) + "; its pins are " + JoinNames(names));
    }
    // Only float sample pins carry a signal to wire, record or plot.
    if (instance.Pins()[static_cast<size_t>(pin)].datatype != DT_FSAMPLE)
        throw FileError(path, place, "pin " + Quoted(text) + " is a list pin and carries no signal");
    return {{module, pin}, text};
}

PatchFile LoadPatchFile(const std::string& path, const LoadOptions& options)
{
    Reader reader(path, options);
    return reader.Read();
}

}  // namespace vorla::cli
