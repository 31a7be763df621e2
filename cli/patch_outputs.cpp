/*
 * Checks the audio, plots and panels sections of a parsed patch and appends one AudioOutput,
 * PlotOutput or PanelOutput per entry to the PatchFile. ReadOutputs makes one OutputsReader per
 * call and runs its three readers in a fixed order. The readers share one set of output names, so
 * a name used by an audio file, a plot, a panel picture or an animation is rejected wherever it
 * appears again. Each problem goes to the JsonReader's Fail with a dotted place such as
 * plots[1].signals[0], and signal names are resolved through PatchFile::Signal.
 */
#include "patch_outputs.h"

#include <set>
#include <string>

namespace vorla::cli {

namespace {

// Holds the JSON reader, the patch file being filled and the names claimed so far; the set lives
// only as long as this object, so names are checked within one patch file.
class OutputsReader {
public:
    OutputsReader(const JsonReader& reader, PatchFile& file) : m_reader(reader), m_file(file) {}

    void ReadAudio(const Json& audio);
    void ReadPlots(const Json& plots);
    void ReadPanels(const Json& panels);

private:
    // The file named by `object` (or `fallback`), checked to be written once.
    std::string OutputFile(const Json& object, const std::string& place, const std::string& fallback);

    const JsonReader& m_reader;
    PatchFile& m_file;
    std::set<std::string> m_outputs;  // every file name written so far
};

// An explicit "file" replaces the fallback, so an empty explicit name fails the emptiness check.
// The name is then claimed in m_outputs, and a second claim of the same text fails with the later
// entry's place.
std::string OutputsReader::OutputFile(const Json& object, const std::string& place, const std::string& fallback)
{
    std::string file = fallback;
    if (object.contains("file")) file = m_reader.Text(object["file"], place + ".file");
    if (file.empty()) m_reader.Fail(place + ".file", "an output needs a file name");
    if (!m_outputs.insert(file).second) m_reader.Fail(place + ".file", Quoted(file) + " is written twice");
    return file;
}

void OutputsReader::ReadAudio(const Json& audio)
{
    // A single object is treated as a list of one, so the same loop serves both forms; only the
    // place differs: "audio" for the object, "audio[i]" for list entries.
    const bool several = audio.is_array();
    const Json list = several ? audio : Json::array({audio});
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string place = several ? "audio[" + std::to_string(i) + "]" : std::string("audio");
        const Json& item = m_reader.Object(list[i], place);
        m_reader.CheckKeys(item, place, {"file", "format", "channels"});
        AudioOutput output;
        // Default names are numbered from the second entry: for a file named drone, entries 0 and
        // 1 default to drone.wav and drone-2.wav.
        output.file = OutputFile(item, place, m_file.name + (i > 0 ? "-" + std::to_string(i + 1) : "") + ".wav");
        if (item.contains("format")) {
            const std::string format = m_reader.Text(item["format"], place + ".format");
            if (format == "float") output.format = SampleFormat::kFloat;
            else if (format == "pcm16") output.format = SampleFormat::kPcm16;
            else if (format == "pcm24") output.format = SampleFormat::kPcm24;
            else
                m_reader.Fail(place + ".format", "expected \"float\", \"pcm16\" or \"pcm24\", found " + Quoted(format));
        }
        if (!item.contains("channels")) m_reader.Fail(place, "no \"channels\"");
        const Json& channels = m_reader.Array(item["channels"], place + ".channels");
        if (channels.empty()) m_reader.Fail(place + ".channels", "needs at least one channel");
        for (size_t c = 0; c < channels.size(); ++c) {
            const std::string at = place + ".channels[" + std::to_string(c) + "]";
            AudioChannel channel;
            // A channel is either a bare signal name or an object with a signal, an optional gain
            // and an optional times signal; has_times marks that the channel is multiplied by that
            // second signal.
            if (channels[c].is_string()) {
                channel.signal = m_file.Signal(channels[c].get<std::string>(), at);
            } else {
                const Json& object = m_reader.Object(channels[c], at);
                m_reader.CheckKeys(object, at, {"signal", "gain", "times"});
                if (!object.contains("signal")) m_reader.Fail(at, "no \"signal\"");
                channel.signal = m_file.Signal(m_reader.Text(object["signal"], at + ".signal"), at + ".signal");
                // Gain is read as a number within plus or minus one million and narrowed to float.
                if (object.contains("gain"))
                    channel.gain = static_cast<float>(m_reader.Number(object["gain"], at + ".gain", -1e6, 1e6));
                if (object.contains("times")) {
                    channel.has_times = true;
                    channel.times = m_file.Signal(m_reader.Text(object["times"], at + ".times"), at + ".times");
                }
            }
            output.channels.push_back(channel);
        }
        m_file.audio.push_back(std::move(output));
    }
}

void OutputsReader::ReadPlots(const Json& plots)
{
    // Only checks that plots is an array; the loop below then indexes plots itself.
    m_reader.Array(plots, "plots");
    for (size_t i = 0; i < plots.size(); ++i) {
        const std::string place = "plots[" + std::to_string(i) + "]";
        const Json& item = m_reader.Object(plots[i], place);
        m_reader.CheckKeys(item, place, {"file", "signals", "from", "to", "width", "lane_height", "title"});
        PlotOutput plot;
        // Plot defaults have no dash before the number: drone-plot.png for the first, then
        // drone-plot2.png, drone-plot3.png.
        plot.file = OutputFile(item, place, m_file.name + "-plot" + (i > 0 ? std::to_string(i + 1) : "") + ".png");
        if (!item.contains("signals")) m_reader.Fail(place, "no \"signals\"");
        const Json& signals = m_reader.Array(item["signals"], place + ".signals");
        if (signals.empty()) m_reader.Fail(place + ".signals", "needs at least one signal");
        for (size_t s = 0; s < signals.size(); ++s) {
            const std::string at = place + ".signals[" + std::to_string(s) + "]";
            plot.signals.push_back(m_file.Signal(m_reader.Text(signals[s], at), at));
        }
        // from is read before to so that to's lower bound is the from just read; both stay within
        // the file's duration.
        if (item.contains("from")) plot.from = m_reader.Number(item["from"], place + ".from", 0.0, m_file.duration);
        if (item.contains("to")) plot.to = m_reader.Number(item["to"], place + ".to", plot.from, m_file.duration);
        if (item.contains("width"))
            plot.width = static_cast<int32_t>(m_reader.Number(item["width"], place + ".width", 200, 8000));
        if (item.contains("lane_height"))
            plot.lane_height =
                static_cast<int32_t>(m_reader.Number(item["lane_height"], place + ".lane_height", 40, 2000));
        if (item.contains("title")) plot.title = m_reader.Text(item["title"], place + ".title");
        m_file.plots.push_back(std::move(plot));
    }
}

void OutputsReader::ReadPanels(const Json& panels)
{
    m_reader.Array(panels, "panels");
    for (size_t i = 0; i < panels.size(); ++i) {
        const std::string place = "panels[" + std::to_string(i) + "]";
        const Json& item = m_reader.Object(panels[i], place);
        m_reader.CheckKeys(item, place, {"module", "file", "animation", "width", "height", "rate", "scale", "erase"});
        if (!item.contains("module")) m_reader.Fail(place, "no \"module\"");
        const std::string name = m_reader.Text(item["module"], place + ".module");
        PanelOutput panel;
        // A name FindModule does not know gives a negative index and fails; the module must also
        // have a panel, and only one entry may show it, checked against the panels already
        // appended.
        panel.module = m_file.patch->FindModule(name);
        if (panel.module < 0) m_reader.Fail(place + ".module", "no module called " + Quoted(name));
        if (m_file.patch->Panel(panel.module) == nullptr)
            m_reader.Fail(place + ".module", Quoted(name) + " has no panel");
        for (const PanelOutput& other : m_file.panels)
            if (other.module == panel.module)
                m_reader.Fail(place + ".module", "the panel of " + Quoted(name) + " is shown twice");
        // The default picture name joins the file name and the module name, e.g. drone-osc1.png.
        panel.file = OutputFile(item, place, m_file.name + "-" + name + ".png");
        if (item.contains("animation")) {
            panel.animation = m_reader.Text(item["animation"], place + ".animation");
            // The animation name is claimed in the same set as every other output, so it cannot
            // reuse an audio, plot or picture name.
            if (!m_outputs.insert(panel.animation).second)
                m_reader.Fail(place + ".animation", Quoted(panel.animation) + " is written twice");
        }
        const host::PanelInstance& instance = *m_file.patch->Panel(panel.module);
        // Size comes in three layers: the PanelOutput defaults, then the size the panel instance
        // requests when positive, then explicit width and height from the file, each 1 to 4096.
        if (instance.RequestedWidth() > 0) panel.width = instance.RequestedWidth();
        if (instance.RequestedHeight() > 0) panel.height = instance.RequestedHeight();
        if (item.contains("width"))
            panel.width = static_cast<int32_t>(m_reader.Number(item["width"], place + ".width", 1, 4096));
        if (item.contains("height"))
            panel.height = static_cast<int32_t>(m_reader.Number(item["height"], place + ".height", 1, 4096));
        if (item.contains("rate")) panel.rate = m_reader.Number(item["rate"], place + ".rate", 0.1, 1000.0);
        if (item.contains("scale"))
            panel.scale = static_cast<int32_t>(m_reader.Number(item["scale"], place + ".scale", 1, 16));
        if (item.contains("erase")) {
            if (!item["erase"].is_boolean()) m_reader.Fail(place + ".erase", "expected true or false");
            panel.erase = item["erase"].get<bool>();
        }
        m_file.panels.push_back(std::move(panel));
    }
}

}  // namespace

void ReadOutputs(const JsonReader& reader, const Json& root, PatchFile& file)
{
    OutputsReader outputs(reader, file);
    // The fixed order audio, plots, panels decides which entry is blamed for a repeated name: the
    // later one in this order.
    if (root.contains("audio")) outputs.ReadAudio(root["audio"]);
    if (root.contains("plots")) outputs.ReadPlots(root["plots"]);
    if (root.contains("panels")) outputs.ReadPanels(root["panels"]);
}

}  // namespace vorla::cli
