#include "patch_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host_error.h"

namespace vorla::cli {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + Quoted(name);
    return text.empty() ? "none" : text;
}

const char* TypeName(const Json& value)
{
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a text";
    if (value.is_boolean()) return "true or false";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    return "null";
}

// Reads one patch file; every failure names the file and the place in it.
class Reader {
public:
    Reader(const std::string& path, const LoadOptions& options) : m_path(path), m_options(options) {}

    PatchFile Read();

private:
    [[noreturn]] void Fail(const std::string& place, const std::string& problem, int code = kExitError) const
    {
        throw FileError(m_path, place, problem, code);
    }

    Json Parse() const;
    void CheckKeys(const Json& object, const std::string& place, std::initializer_list<const char*> allowed) const;
    const Json& Object(const Json& value, const std::string& place) const;
    const Json& Array(const Json& value, const std::string& place) const;
    double Number(const Json& value, const std::string& place, double low, double high) const;
    std::string Text(const Json& value, const std::string& place) const;
    int64_t Clock(const Json& value, const std::string& place) const;

    void ReadModules(const Json& modules, const std::set<std::string>& with_panel);
    void ReadInput(int32_t module, const std::string& pin_name, const Json& value, const std::string& place);
    std::vector<host::Breakpoint> ReadAutomation(const Json& value, const std::string& place) const;
    int16_t ListValue(const host::PinDescription& pin, const Json& value, const std::string& place) const;
    void ReadWires(const Json& wires);
    void ReadAudio(const Json& audio);
    void ReadPlots(const Json& plots);
    void ReadPanels(const Json& panels);
    std::string OutputFile(const Json& object, const std::string& place, const std::string& fallback);

    std::string m_path;
    const LoadOptions& m_options;
    PatchFile m_file;
    float m_sample_rate = 44100.0f;
    std::vector<std::string> m_module_places;
    std::set<std::string> m_outputs;
};

Json Reader::Parse() const
{
    std::ifstream stream(m_path, std::ios::binary);
    if (!stream) Fail("", "cannot be read");
    std::stringstream text;
    text << stream.rdbuf();
    const std::string content = text.str();
    try {
        return Json::parse(content);
    } catch (const Json::parse_error& error) {
        // Report the place as line:column and the reason without the library's prefix.
        size_t line = 1, column = 1;
        for (size_t i = 0; i + 1 < error.byte && i < content.size(); ++i) {
            if (content[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string reason = error.what();
        const size_t colon = reason.find(": ", reason.find("parse error"));
        if (colon != std::string::npos) reason = reason.substr(colon + 2);
        Fail("line " + std::to_string(line) + ", column " + std::to_string(column), "not valid JSON: " + reason);
    }
}

void Reader::CheckKeys(const Json& object, const std::string& place, std::initializer_list<const char*> allowed) const
{
    for (const auto& item : object.items()) {
        if (item.key() == "comment") continue;
        bool known = false;
        for (const char* key : allowed) known = known || item.key() == key;
        if (!known) {
            std::vector<std::string> names(allowed.begin(), allowed.end());
            Fail(place, "unknown key " + Quoted(item.key()) + "; expected " + JoinNames(names));
        }
    }
}

const Json& Reader::Object(const Json& value, const std::string& place) const
{
    if (!value.is_object()) Fail(place, std::string("expected an object, found ") + TypeName(value));
    return value;
}

const Json& Reader::Array(const Json& value, const std::string& place) const
{
    if (!value.is_array()) Fail(place, std::string("expected a list, found ") + TypeName(value));
    return value;
}

double Reader::Number(const Json& value, const std::string& place, double low, double high) const
{
    if (!value.is_number()) Fail(place, std::string("expected a number, found ") + TypeName(value));
    const double number = value.get<double>();
    if (!(number >= low && number <= high)) {
        std::ostringstream range;
        range << "must be from " << low << " to " << high << ", found " << number;
        Fail(place, range.str());
    }
    return number;
}

std::string Reader::Text(const Json& value, const std::string& place) const
{
    if (!value.is_string()) Fail(place, std::string("expected a text, found ") + TypeName(value));
    return value.get<std::string>();
}

int64_t Reader::Clock(const Json& value, const std::string& place) const
{
    const double seconds = Number(value, place, 0.0, 86400.0);
    return static_cast<int64_t>(std::llround(seconds * static_cast<double>(m_sample_rate)));
}

PatchFile Reader::Read()
{
    const Json root = Parse();
    Object(root, "the file");
    CheckKeys(root, "the file",
              {"description", "sample_rate", "block_size", "duration", "modules", "wires", "audio", "plots",
               "panels"});
    m_file.path = m_path;
    m_file.name = fs::path(m_path).stem().string();

    host::PatchOptions options;
    if (root.contains("sample_rate"))
        options.sample_rate = static_cast<float>(Number(root["sample_rate"], "sample_rate", 1000.0, 768000.0));
    if (root.contains("block_size"))
        options.block_size = static_cast<int32_t>(Number(root["block_size"], "block_size", 1.0, 8192.0));
    if (root.contains("block_size") && root["block_size"].get<double>() != options.block_size)
        Fail("block_size", "must be a whole number of samples");
    m_sample_rate = options.sample_rate;
    if (!root.contains("duration")) Fail("the file", "no \"duration\" (seconds to render)");
    m_file.duration = Number(root["duration"], "duration", 0.0, 3600.0);
    m_file.total_samples = static_cast<int64_t>(std::llround(m_file.duration * options.sample_rate));
    if (m_file.total_samples < 1) Fail("duration", "must be at least one sample long");
    m_file.patch = std::make_unique<host::Patch>(options);

    // Panels are made with their modules: find which modules show one.
    std::set<std::string> with_panel;
    if (root.contains("panels")) {
        const Json& panels = Array(root["panels"], "panels");
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i].is_object() && panels[i].contains("module") && panels[i]["module"].is_string())
                with_panel.insert(panels[i]["module"].get<std::string>());
    }
    if (!root.contains("modules")) Fail("the file", "no \"modules\"");
    ReadModules(root["modules"], with_panel);
    if (root.contains("wires")) ReadWires(root["wires"]);
    if (root.contains("audio")) ReadAudio(root["audio"]);
    if (root.contains("plots")) ReadPlots(root["plots"]);
    if (root.contains("panels")) ReadPanels(root["panels"]);
    return std::move(m_file);
}

void Reader::ReadModules(const Json& modules, const std::set<std::string>& with_panel)
{
    Array(modules, "modules");
    if (modules.empty()) Fail("modules", "the patch has no modules");
    const std::string base_dir = fs::path(m_path).parent_path().string();
    for (size_t i = 0; i < modules.size(); ++i) {
        std::string place = "modules[" + std::to_string(i) + "]";
        const Json& module = Object(modules[i], place);
        CheckKeys(module, place, {"name", "library", "inputs"});
        if (!module.contains("name")) Fail(place, "no \"name\"");
        const std::string name = Text(module["name"], place + ".name");
        if (name.empty() || name.find('.') != std::string::npos)
            Fail(place + ".name", "a module name must be non-empty and hold no '.'");
        place += " " + Quoted(name);
        if (m_file.patch->FindModule(name) >= 0) Fail(place, "a module called " + Quoted(name) + " is already in the patch");
        if (!module.contains("library")) Fail(place, "no \"library\"");
        const std::string library = Text(module["library"], place + ".library");
        std::string looked_at;
        const std::string path = FindLibrary(library, base_dir, m_options, &looked_at);
        if (path.empty())
            Fail(place + ".library", "module library " + Quoted(library) + " not found (looked for " + looked_at + ")",
                 kExitMissingLibrary);
        int32_t number = -1;
        try {
            number = m_file.patch->AddModule(name, path, with_panel.count(name) != 0);
        } catch (const host::HostError& error) {
            Fail(place + ".library", error.what());
        }
        m_module_places.push_back(place);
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
    if (pin.datatype == DT_LIST) {
        if (value.is_object()) {
            CheckKeys(value, place, {"step"});
            if (!value.contains("step")) Fail(place, "a list pin's automation needs \"step\"");
            const Json& steps = Array(value["step"], place + ".step");
            std::vector<host::ListStep> list;
            int64_t last = 0;
            for (size_t i = 0; i < steps.size(); ++i) {
                const std::string at = place + ".step[" + std::to_string(i) + "]";
                const Json& step = Array(steps[i], at);
                if (step.size() != 2) Fail(at, "expected [seconds, entry]");
                const int64_t clock = Clock(step[0], at + "[0]");
                if (clock < last) Fail(at, "steps must be in order of time");
                last = clock;
                list.push_back({clock, ListValue(pin, step[1], at + "[1]")});
            }
            patch.SetListSteps(ref, list);
        } else {
            patch.SetList(ref, ListValue(pin, value, place));
        }
        return;
    }
    if (pin.datatype != DT_FSAMPLE) Fail(place, "pins of datatype " + std::to_string(pin.datatype) + " cannot be set");
    if (value.is_object()) {
        patch.SetAutomation(ref, ReadAutomation(value, place));
    } else if (value.is_number()) {
        patch.SetValue(ref, static_cast<float>(value.get<double>() / 10.0));
    } else {
        Fail(place, std::string("expected a number (in tenths: 10 is a sample value of 1.0) or an automation, found ") +
                        TypeName(value));
    }
}

std::vector<host::Breakpoint> Reader::ReadAutomation(const Json& value, const std::string& place) const
{
    CheckKeys(value, place, {"step", "ramp", "points", "gate"});
    if (value.size() - (value.contains("comment") ? 1 : 0) != 1)
        Fail(place, "an automation has exactly one of \"step\", \"ramp\", \"points\" or \"gate\"");
    std::vector<host::Breakpoint> points;
    if (value.contains("gate")) {
        const std::string at = place + ".gate";
        const Json& gate = Object(value["gate"], at);
        CheckKeys(gate, at, {"every", "length", "level", "from", "until", "count"});
        if (!gate.contains("every") || !gate.contains("length")) Fail(at, "a gate needs \"every\" and \"length\" (seconds)");
        const double every = Number(gate["every"], at + ".every", 1e-4, 3600.0);
        const double length = Number(gate["length"], at + ".length", 0.0, 3600.0);
        if (length >= every) Fail(at + ".length", "must be shorter than \"every\"");
        const float level = gate.contains("level") ? static_cast<float>(Number(gate["level"], at + ".level", -1e6, 1e6) / 10.0) : 1.0f;
        const double from = gate.contains("from") ? Number(gate["from"], at + ".from", 0.0, 86400.0) : 0.0;
        const double until = gate.contains("until") ? Number(gate["until"], at + ".until", 0.0, 86400.0) : m_file.duration;
        const double count = gate.contains("count") ? Number(gate["count"], at + ".count", 0.0, 1e6) : 1e9;
        points.push_back({0, 0.0f, false});
        for (int64_t k = 0; k < count; ++k) {
            const double on = from + static_cast<double>(k) * every;
            if (on >= until) break;
            const auto clock = [&](double seconds) {
                return static_cast<int64_t>(std::llround(seconds * static_cast<double>(m_sample_rate)));
            };
            points.push_back({clock(on), level, false});
            points.push_back({clock(std::min(on + length, until)), 0.0f, false});
        }
        return points;
    }
    const char* kind = value.contains("step") ? "step" : value.contains("ramp") ? "ramp" : "points";
    const std::string at = place + "." + kind;
    const Json& list = Array(value[kind], at);
    if (list.empty()) Fail(at, "needs at least one [seconds, value] point");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string point_place = at + "[" + std::to_string(i) + "]";
        const Json& point = Array(list[i], point_place);
        const bool marked = std::string(kind) == "points" && point.size() == 3;
        if (point.size() != 2 && !marked)
            Fail(point_place, std::string(kind) == "points" ? "expected [seconds, value] or [seconds, value, \"ramp\"]"
                                                             : "expected [seconds, value]");
        host::Breakpoint breakpoint;
        breakpoint.clock = Clock(point[0], point_place + "[0]");
        breakpoint.value = static_cast<float>(Number(point[1], point_place + "[1]", -1e9, 1e9) / 10.0);
        breakpoint.ramp = std::string(kind) == "ramp";
        if (marked) {
            const std::string how = Text(point[2], point_place + "[2]");
            if (how != "ramp" && how != "step") Fail(point_place + "[2]", "expected \"ramp\" or \"step\"");
            breakpoint.ramp = how == "ramp";
        }
        if (!points.empty() && breakpoint.clock < points.back().clock)
            Fail(point_place, "points must be in order of time");
        points.push_back(breakpoint);
    }
    return points;
}

int16_t Reader::ListValue(const host::PinDescription& pin, const Json& value, const std::string& place) const
{
    const auto entries = host::ParseListEntries(pin.extra_text);
    std::vector<std::string> texts;
    for (const auto& entry : entries) texts.push_back(entry.text);
    if (value.is_string()) {
        for (const auto& entry : entries)
            if (entry.text == value.get<std::string>()) return static_cast<int16_t>(entry.value);
        Fail(place, "no list entry " + Quoted(value.get<std::string>()) + "; the entries are " + JoinNames(texts));
    }
    if (value.is_number_integer()) {
        for (const auto& entry : entries)
            if (entry.value == value.get<int64_t>()) return static_cast<int16_t>(entry.value);
        std::string values;
        for (const auto& entry : entries) values += (values.empty() ? "" : ", ") + std::to_string(entry.value);
        Fail(place, "no list entry has the value " + value.dump() + "; the values are " + values);
    }
    Fail(place, std::string("a list pin takes an entry's text or its whole-number value, found ") + TypeName(value));
}

void Reader::ReadWires(const Json& wires)
{
    Array(wires, "wires");
    for (size_t i = 0; i < wires.size(); ++i) {
        const std::string place = "wires[" + std::to_string(i) + "]";
        const Json& wire = wires[i];
        Json from, to, gain = 1.0;
        if (wire.is_array()) {
            if (wire.size() != 2 && wire.size() != 3) Fail(place, "expected [\"module.output\", \"module.input\"] or with a gain third");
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
        const SignalRef source = m_file.Signal(Text(from, place + " from"), place + " from");
        const SignalRef target = m_file.Signal(Text(to, place + " to"), place + " to");
        const float scale = static_cast<float>(Number(gain, place + " gain", -1e6, 1e6));
        try {
            m_file.patch->Connect(source.pin, target.pin, scale);
        } catch (const host::PatchError& error) {
            Fail(place, error.what());
        }
    }
}

std::string Reader::OutputFile(const Json& object, const std::string& place, const std::string& fallback)
{
    std::string file = fallback;
    if (object.contains("file")) file = Text(object["file"], place + ".file");
    if (file.empty()) Fail(place + ".file", "an output needs a file name");
    if (!m_outputs.insert(file).second) Fail(place + ".file", Quoted(file) + " is written twice");
    return file;
}

void Reader::ReadAudio(const Json& audio)
{
    const bool several = audio.is_array();
    const Json list = several ? audio : Json::array({audio});
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string place = several ? "audio[" + std::to_string(i) + "]" : std::string("audio");
        const Json& item = Object(list[i], place);
        CheckKeys(item, place, {"file", "format", "channels"});
        AudioOutput output;
        output.file = OutputFile(item, place, m_file.name + (i > 0 ? "-" + std::to_string(i + 1) : "") + ".wav");
        if (item.contains("format")) {
            const std::string format = Text(item["format"], place + ".format");
            if (format == "float") output.format = SampleFormat::kFloat;
            else if (format == "pcm16") output.format = SampleFormat::kPcm16;
            else if (format == "pcm24") output.format = SampleFormat::kPcm24;
            else Fail(place + ".format", "expected \"float\", \"pcm16\" or \"pcm24\", found " + Quoted(format));
        }
        if (!item.contains("channels")) Fail(place, "no \"channels\"");
        const Json& channels = Array(item["channels"], place + ".channels");
        if (channels.empty()) Fail(place + ".channels", "needs at least one channel");
        for (size_t c = 0; c < channels.size(); ++c) {
            const std::string at = place + ".channels[" + std::to_string(c) + "]";
            AudioChannel channel;
            if (channels[c].is_string()) {
                channel.signal = m_file.Signal(channels[c].get<std::string>(), at);
            } else {
                const Json& object = Object(channels[c], at);
                CheckKeys(object, at, {"signal", "gain", "times"});
                if (!object.contains("signal")) Fail(at, "no \"signal\"");
                channel.signal = m_file.Signal(Text(object["signal"], at + ".signal"), at + ".signal");
                if (object.contains("gain")) channel.gain = static_cast<float>(Number(object["gain"], at + ".gain", -1e6, 1e6));
                if (object.contains("times")) {
                    channel.has_times = true;
                    channel.times = m_file.Signal(Text(object["times"], at + ".times"), at + ".times");
                }
            }
            output.channels.push_back(channel);
        }
        m_file.audio.push_back(std::move(output));
    }
}

void Reader::ReadPlots(const Json& plots)
{
    Array(plots, "plots");
    for (size_t i = 0; i < plots.size(); ++i) {
        const std::string place = "plots[" + std::to_string(i) + "]";
        const Json& item = Object(plots[i], place);
        CheckKeys(item, place, {"file", "signals", "from", "to", "width", "lane_height", "title"});
        PlotOutput plot;
        plot.file = OutputFile(item, place, m_file.name + "-plot" + (i > 0 ? std::to_string(i + 1) : "") + ".png");
        if (!item.contains("signals")) Fail(place, "no \"signals\"");
        const Json& signals = Array(item["signals"], place + ".signals");
        if (signals.empty()) Fail(place + ".signals", "needs at least one signal");
        for (size_t s = 0; s < signals.size(); ++s) {
            const std::string at = place + ".signals[" + std::to_string(s) + "]";
            plot.signals.push_back(m_file.Signal(Text(signals[s], at), at));
        }
        if (item.contains("from")) plot.from = Number(item["from"], place + ".from", 0.0, m_file.duration);
        if (item.contains("to")) plot.to = Number(item["to"], place + ".to", plot.from, m_file.duration);
        if (item.contains("width")) plot.width = static_cast<int32_t>(Number(item["width"], place + ".width", 200, 8000));
        if (item.contains("lane_height"))
            plot.lane_height = static_cast<int32_t>(Number(item["lane_height"], place + ".lane_height", 40, 2000));
        if (item.contains("title")) plot.title = Text(item["title"], place + ".title");
        m_file.plots.push_back(std::move(plot));
    }
}

void Reader::ReadPanels(const Json& panels)
{
    for (size_t i = 0; i < panels.size(); ++i) {
        const std::string place = "panels[" + std::to_string(i) + "]";
        const Json& item = Object(panels[i], place);
        CheckKeys(item, place, {"module", "file", "animation", "width", "height", "rate", "scale", "erase"});
        if (!item.contains("module")) Fail(place, "no \"module\"");
        const std::string name = Text(item["module"], place + ".module");
        PanelOutput panel;
        panel.module = m_file.patch->FindModule(name);
        if (panel.module < 0) Fail(place + ".module", "no module called " + Quoted(name));
        if (m_file.patch->Panel(panel.module) == nullptr)
            Fail(place + ".module", Quoted(name) + " has no panel");
        for (const PanelOutput& other : m_file.panels)
            if (other.module == panel.module) Fail(place + ".module", "the panel of " + Quoted(name) + " is shown twice");
        panel.file = OutputFile(item, place, m_file.name + "-" + name + ".png");
        if (item.contains("animation")) {
            panel.animation = Text(item["animation"], place + ".animation");
            if (!m_outputs.insert(panel.animation).second)
                Fail(place + ".animation", Quoted(panel.animation) + " is written twice");
        }
        const host::PanelInstance& instance = *m_file.patch->Panel(panel.module);
        if (instance.RequestedWidth() > 0) panel.width = instance.RequestedWidth();
        if (instance.RequestedHeight() > 0) panel.height = instance.RequestedHeight();
        if (item.contains("width")) panel.width = static_cast<int32_t>(Number(item["width"], place + ".width", 1, 4096));
        if (item.contains("height")) panel.height = static_cast<int32_t>(Number(item["height"], place + ".height", 1, 4096));
        if (item.contains("rate")) panel.rate = Number(item["rate"], place + ".rate", 0.1, 1000.0);
        if (item.contains("scale")) panel.scale = static_cast<int32_t>(Number(item["scale"], place + ".scale", 1, 16));
        if (item.contains("erase")) {
            if (!item["erase"].is_boolean()) Fail(place + ".erase", "expected true or false");
            panel.erase = item["erase"].get<bool>();
        }
        m_file.panels.push_back(std::move(panel));
    }
}

}  // namespace

FileError::FileError(const std::string& file, const std::string& place, const std::string& problem, int exit_code)
    : std::runtime_error(file + ": " + (place.empty() ? "" : place + ": ") + problem), m_exit_code(exit_code)
{
}

SignalRef PatchFile::Signal(const std::string& text, const std::string& place) const
{
    const size_t dot = text.find('.');
    if (dot == std::string::npos)
        throw FileError(path, place, "expected \"module.pin\", found " + Quoted(text));
    const std::string module_name = text.substr(0, dot);
    const std::string pin_name = text.substr(dot + 1);
    const int32_t module = patch->FindModule(module_name);
    if (module < 0) {
        std::vector<std::string> names;
        for (int32_t m = 0; m < patch->ModuleCount(); ++m) names.push_back(patch->Name(m));
        throw FileError(path, place, "no module called " + Quoted(module_name) + "; the modules are " + JoinNames(names));
    }
    const host::ModuleInstance& instance = patch->Instance(module);
    const int32_t pin = instance.FindPin(pin_name);
    if (pin < 0) {
        std::vector<std::string> names;
        for (const host::PinDescription& description : instance.Pins()) names.push_back(description.name);
        throw FileError(path, place, Quoted(module_name) + " has no pin " + Quoted(pin_name) + "; its pins are " +
                                         JoinNames(names));
    }
    if (instance.Pins()[static_cast<size_t>(pin)].datatype != DT_FSAMPLE)
        throw FileError(path, place, "pin " + Quoted(text) + " is a list pin and carries no signal");
    return {{module, pin}, text};
}

const char* LibrarySuffix()
{
#ifdef _WIN32
    return ".dll";
#else
    return ".so";
#endif
}

std::string FindLibrary(const std::string& name, const std::string& base_dir, const LoadOptions& options,
                        std::string* looked_at)
{
    std::vector<fs::path> candidates;
    const std::string suffix = LibrarySuffix();
    const bool is_path = name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
                         (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
    if (is_path) {
        fs::path path(name);
        candidates.push_back(path.is_absolute() ? path : fs::path(base_dir.empty() ? "." : base_dir) / path);
    } else {
        for (const std::string& dir : options.plugin_dirs) candidates.push_back(fs::path(dir) / (name + suffix));
    }
    std::string looked;
    for (const fs::path& candidate : candidates) {
        looked += (looked.empty() ? "" : ", ") + candidate.string();
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    if (looked_at != nullptr) *looked_at = looked.empty() ? "no plugin folder" : looked;
    return {};
}

PatchFile LoadPatchFile(const std::string& path, const LoadOptions& options)
{
    Reader reader(path, options);
    return reader.Read();
}

}  // namespace vorla::cli
