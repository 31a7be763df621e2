// Drives the LV2 plug-ins through their entry points (lv2_descriptor of the
// bundle's binary, loaded as a host loads it) with a random sequence of what a
// host may do: control values and signals at hostile values, MIDI bytes of any
// kind at any frame, panel messages, runs of 0 to 8192 frames, reactivation,
// ports connected and left unconnected. Then ordinary input must bring every
// output back to finite values (the hostile-input driver's recovery rule).
//
// Input: plug-in, sample rate and host block bytes, then operations, each one
// byte followed by its arguments (see Step).
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "byte_reader.h"
#include "hostile_values.h"
#include "module_driver.h"
#include "module_instance.h"
#include "module_profile.h"
#include "panel_message.h"
#include "port_map.h"
#include "voice_layout.h"

namespace {

using vorla::lv2::PluginLayout;
using vorla::lv2::PortKind;
using vorla::reliability::ByteReader;

// Each rate reaches instantiate as it stands, so the plug-ins also see very low and very high
// rates.
constexpr double kSampleRates[] = {44100.0, 48000.0, 96000.0, 8000.0, 192000.0, 22050.0};
// A block of 0 means no options feature is offered at all; any other value is only the nominal
// block length, and a run may still have any length from 0 to kMaxFrames.
constexpr int32_t kHostBlocks[] = {0, 256, 64, 1, 1024, 4096, 8192, 100};
// Every audio buffer holds this many samples, and a run's length is taken modulo kMaxFrames + 1,
// so a run of 0 to 8192 frames always fits the buffers.
constexpr uint32_t kMaxFrames = 8192;
// Bytes of each atom port's buffer; it is held as uint64_t so the sequence header and its events
// stay 8-byte aligned.
constexpr size_t kAtomBytes = 8192;
constexpr int kMaxOperations = 300;
// Operations stop once the runs total 65536 frames; one run adds at most 8192, so a case can
// process up to 73727 frames before recovery.
constexpr int64_t kFrameBudget = 1 << 16;

// The bundle's descriptor function and, at the same index as each descriptor, the port layout this
// host uses for that plug-in.
struct Bundle {
    const LV2_Descriptor* (*descriptor)(uint32_t) = nullptr;
    std::vector<PluginLayout> layouts;  // by descriptor index
};

const Bundle& LoadBundle()
{
    // Built on first use and kept for the process; a binary that cannot be loaded or describes
    // nothing aborts, since no input could run without it.
    static const Bundle bundle = [] {
        Bundle b;
        // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here rather than
        // during a later call.
        void* binary = dlopen(VORLA_FUZZ_LV2_BUNDLE "/vorla_lv2" VORLA_PLUGIN_SUFFIX, RTLD_NOW | RTLD_LOCAL);
        if (binary == nullptr) {
            std::fprintf(stderr, "cannot load the LV2 binary: %s\n", dlerror());
            std::abort();
        }
        b.descriptor = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(binary, "lv2_descriptor"));
        // The modules' own plug-ins first, then the ready-made voices made of them.
        std::map<std::string, PluginLayout> modules;
        // First pass: each module plug-in is described by loading its own library from the bundle
        // and asking an instance for its pins; voices are skipped because their layouts are built
        // from these.
        for (uint32_t i = 0; b.descriptor != nullptr && b.descriptor(i) != nullptr; ++i) {
            if (vorla::lv2::FindVoiceDesign(b.descriptor(i)->URI) != nullptr) continue;
            // The module name is the URI with the common prefix cut off; it names both the library
            // file and the key in modules.
            const std::string module = b.descriptor(i)->URI + std::strlen(vorla::lv2::VORLA_LV2_URI_PREFIX);
            // Static, so every library loaded here outlives the lambda and stays loaded for the
            // process.
            static std::map<std::string, std::unique_ptr<vorla::host::ModuleLibrary>> libraries;
            auto& library = libraries[module];
            library = std::make_unique<vorla::host::ModuleLibrary>(
                VORLA_FUZZ_LV2_BUNDLE "/" + module + VORLA_PLUGIN_SUFFIX, vorla::host::SymbolBinding::kAtFirstCall);
            const vorla::host::ModuleInstance described(*library);
            modules[module] = vorla::lv2::LayoutOf(module, *library, described);
        }
        // Second pass, in descriptor order, so layouts[i] belongs to descriptor(i). A voice's
        // layout is made from the layouts of its stage modules; at() throws when a stage names a
        // module the first pass did not describe.
        for (uint32_t i = 0; b.descriptor != nullptr && b.descriptor(i) != nullptr; ++i) {
            const vorla::lv2::VoiceDesign* design = vorla::lv2::FindVoiceDesign(b.descriptor(i)->URI);
            if (design == nullptr) {
                b.layouts.push_back(modules.at(b.descriptor(i)->URI + std::strlen(vorla::lv2::VORLA_LV2_URI_PREFIX)));
                continue;
            }
            std::vector<PluginLayout> stages;
            for (const vorla::lv2::VoiceStage& stage : design->stages) stages.push_back(modules.at(stage.module));
            b.layouts.push_back(vorla::lv2::VoiceLayoutOf(*design, std::move(stages)).plugin);
        }
        // An empty list would make the plug-in index below a division by zero.
        if (b.layouts.empty()) {
            std::fprintf(stderr, "the LV2 binary describes no plug-in\n");
            std::abort();
        }
        return b;
    }();
    return bundle;
}

// URIs in order of first mapping; a URI's URID is its position plus one, because LV2 reserves 0.
// The table is global, so a URI keeps its URID across every input of the process.
std::vector<std::string> g_uris;
LV2_URID MapUri(LV2_URID_Map_Handle, const char* uri)
{
    for (size_t i = 0; i < g_uris.size(); ++i)
        if (g_uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    g_uris.emplace_back(uri);
    return static_cast<LV2_URID>(g_uris.size());
}

// One host: buffers for every port, and the events of the next run.
struct Host {
    const LV2_Descriptor* descriptor = nullptr;
    const PluginLayout* layout = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<float> controls;               // by port
    std::vector<std::vector<float>> samples;   // audio ports
    std::vector<std::vector<uint64_t>> atoms;  // atom ports
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> notes;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> messages;

    // Audio ports get their sample buffer, atom ports their atom buffer, and every other port (the
    // controls) its single float.
    void* Buffer(size_t port)
    {
        switch (layout->ports[port].kind) {
        case PortKind::kSignal:
        case PortKind::kOutput:
        case PortKind::kThrough:
            return samples[port].data();
        case PortKind::kMidiIn:
        case PortKind::kPanelIn:
        case PortKind::kPanelOut:
            return atoms[port].data();
        default:
            return &controls[port];
        }
    }

    // Rebuilds the whole sequence on each run. Events go at padded offsets: a 3-byte MIDI message
    // takes a 16-byte event header plus 3 bytes, padded to 24, so atom.size grows from 8 to 32. An
    // event that would pass kAtomBytes is dropped, together with all that follow it.
    void WriteSequence(size_t port, const std::vector<std::pair<int64_t, std::vector<uint8_t>>>& events, LV2_URID type)
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atoms[port].data());
        // Mapped through the same table as the plug-in's map feature, so the plug-in sees the
        // sequence type it mapped itself.
        sequence->atom.type = MapUri(nullptr, LV2_ATOM__Sequence);
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        // Unit 0 means the event times are in audio frames.
        sequence->body = {0, 0};
        for (const auto& [frame, bytes] : events) {
            const auto size = static_cast<uint32_t>(sizeof(LV2_Atom_Event) + bytes.size());
            if (sizeof(LV2_Atom) + sequence->atom.size + lv2_atom_pad_size(size) > kAtomBytes) break;
            auto* at = reinterpret_cast<uint8_t*>(sequence) + sizeof(LV2_Atom) + lv2_atom_pad_size(sequence->atom.size);
            auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
            event->time.frames = frame;
            event->body = {static_cast<uint32_t>(bytes.size()), type};
            if (!bytes.empty()) std::memcpy(at + sizeof(LV2_Atom_Event), bytes.data(), bytes.size());
            sequence->atom.size += lv2_atom_pad_size(size);
        }
    }

    // Writes this run's pending MIDI and panel events into every input sequence port, gives each
    // panel output its whole capacity, runs, then drops the events so each is delivered only once.
    void Run(uint32_t frames)
    {
        for (size_t port = 0; port < layout->ports.size(); ++port) {
            const PortKind kind = layout->ports[port].kind;
            if (kind == PortKind::kMidiIn) WriteSequence(port, notes, MapUri(nullptr, LV2_MIDI__MidiEvent));
            if (kind == PortKind::kPanelIn) WriteSequence(port, messages, MapUri(nullptr, VORLA_LV2_PANEL_MESSAGE));
            if (kind == PortKind::kPanelOut) {
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atoms[port].data());
                // A plug-in reads an output sequence's atom.size as the room it may fill, so it is
                // set back to the buffer's capacity before every run.
                sequence->atom.size = static_cast<uint32_t>(kAtomBytes - sizeof(LV2_Atom));
            }
        }
        descriptor->run(handle, frames);
        notes.clear();
        messages.clear();
    }
};

// A value from the shared hostile table when the byte indexes it, otherwise a float read from the
// input.
float AnyValue(ByteReader& in)
{
    const auto& values = vorla::reliability::HostileValues();
    const uint8_t choice = in.Byte();
    return choice < values.size() ? values[choice] : in.Float();
}

// One operation; answers the frames it ran.
uint32_t Step(Host& host, ByteReader& in)
{
    const auto& ports = host.layout->ports;
    // The port is read for every operation, even for those that ignore it, so each operation's own
    // arguments always begin one byte later.
    const size_t port = in.Byte() % ports.size();
    switch (in.Byte() % 7) {
    case 0:  // a control value
        // Any port's slot may be written; only control ports are connected to controls, so for the
        // others the value goes unread.
        host.controls[port] = AnyValue(in);
        return 0;
    case 1: {  // a signal: one value, or one per sample from the input
        if (ports[port].kind != PortKind::kSignal) return 0;
        auto& samples = host.samples[port];
        if (in.Byte() % 2 == 0) {
            std::fill(samples.begin(), samples.end(), AnyValue(in));
        } else {
            // Each byte becomes a signed sample: 0x40 gives 1.0 and 0x80 gives -2.0.
            for (float& s : samples) s = static_cast<float>(static_cast<int8_t>(in.Byte())) / 64.0f;
        }
        return 0;
    }
    case 2: {  // MIDI bytes at any frame
        // Read as signed, so frames run from -32768 to 32767 and may fall before the run or past
        // its end; 0xFFFF becomes frame -1.
        const int64_t frame = static_cast<int16_t>(in.U16());
        // Zero to five bytes, so empty and truncated messages occur too.
        std::vector<uint8_t> bytes(in.Byte() % 6);
        in.Bytes(bytes.data(), bytes.size());
        host.notes.emplace_back(frame, std::move(bytes));
        return 0;
    }
    case 3: {  // a panel message: an ack, or any tag with a few bytes
        // A four-byte tag followed by 0 to 11 bytes, always queued at frame 0.
        std::vector<uint8_t> body(sizeof(uint32_t) + in.Byte() % 12);
        const uint32_t tag = in.Byte() % 2 == 0 ? static_cast<uint32_t>(VORLA_TAG('a', 'c', 'k', 0)) : in.U32();
        std::memcpy(body.data(), &tag, sizeof tag);
        in.Bytes(body.data() + sizeof tag, body.size() - sizeof tag);
        host.messages.emplace_back(0, std::move(body));
        return 0;
    }
    case 4: {  // a run
        // From 0 to 8192 frames, whatever block length was announced.
        const uint32_t frames = in.U16() % (kMaxFrames + 1);
        host.Run(frames);
        return frames;
    }
    case 5:  // a fresh start
        // Deactivate then activate, so the plug-in restarts from an activated state.
        host.descriptor->deactivate(host.handle);
        host.descriptor->activate(host.handle);
        return 0;
    default: {  // an optional port left unconnected, or connected again
        // Only audio inputs and atom ports are ever disconnected; controls and outputs stay
        // connected. A null pointer disconnects the port, otherwise it gets its own buffer back.
        const bool optional = ports[port].kind == PortKind::kSignal || ports[port].kind == PortKind::kMidiIn ||
                              ports[port].kind == PortKind::kPanelIn || ports[port].kind == PortKind::kPanelOut;
        if (optional)
            host.descriptor->connect_port(host.handle, static_cast<uint32_t>(port),
                                          in.Byte() % 2 == 0 ? nullptr : host.Buffer(port));
        return 0;
    }
    }
}

// Ordinary input: knobs at their defaults, signals at the profile's ordinary
// values, a rising edge on the trigger, every port connected; then every
// output must be finite.
void Recover(Host& host)
{
    const auto& ports = host.layout->ports;
    const auto profile = vorla::reliability::ProfileOf(host.layout->module);
    for (size_t port = 0; port < ports.size(); ++port) {
        // Every port is connected again, so no port left unconnected by the operations carries
        // over into recovery.
        host.descriptor->connect_port(host.handle, static_cast<uint32_t>(port), host.Buffer(port));
        host.controls[port] = ports[port].default_value;
        if (ports[port].kind == PortKind::kSignal)
            std::fill(host.samples[port].begin(), host.samples[port].end(), 0.0f);
    }
    // The audio input whose symbol is the pin's symbol plus "_signal", or null when the plug-in
    // has no such port.
    const auto signal = [&](const std::string& pin) -> std::vector<float>* {
        for (size_t port = 0; port < ports.size(); ++port)
            if (ports[port].kind == PortKind::kSignal && ports[port].symbol == vorla::lv2::SymbolOf(pin) + "_signal")
                return &host.samples[port];
        return nullptr;
    };
    for (const auto& [pin, value] : profile.ordinary)
        if (auto* s = signal(pin)) std::fill(s->begin(), s->end(), value);
    // Control change 123 (all notes off) on channel 1 in the first run, so notes left on by
    // hostile MIDI are ended before the checked block.
    host.notes.emplace_back(0, std::vector<uint8_t>{0xB0, 123, 0});
    // The trigger is low in this run and high from the next one, which gives it the rising edge
    // the profile asks for.
    host.Run(512);
    if (auto* trigger = profile.trigger.empty() ? nullptr : signal(profile.trigger))
        std::fill(trigger->begin(), trigger->end(), 1.0f);
    // 12288 frames in 24 runs of 512.
    for (int32_t n = 0; n < vorla::reliability::ModuleDriver::kRecoveryFrames; n += 512) host.Run(512);
    // Only this last run is checked, after the settling runs above.
    host.Run(512);
    for (size_t port = 0; port < ports.size(); ++port) {
        if (ports[port].kind != PortKind::kOutput) continue;
        // Only the first 512 samples come from the last run; the rest of each buffer is left from
        // earlier runs.
        for (uint32_t i = 0; i < 512; ++i)
            if (!std::isfinite(host.samples[port][i])) {
                std::fprintf(stderr, "%s: output %s is %g at sample %u of ordinary input\n", host.descriptor->URI,
                             ports[port].symbol.c_str(), static_cast<double>(host.samples[port][i]), i);
                std::abort();
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Bundle& bundle = LoadBundle();
    ByteReader in(data, size);
    // The first byte picks the plug-in: a module or a ready-made voice.
    const uint32_t index = in.Byte() % static_cast<uint32_t>(bundle.layouts.size());
    const double rate = in.Pick(kSampleRates);
    const int32_t block = in.Pick(kHostBlocks);

    Host host;
    host.descriptor = bundle.descriptor(index);
    host.layout = &bundle.layouts[index];
    const auto& ports = host.layout->ports;
    // All three vectors get an entry per port, so a port index is valid in each of them, whatever
    // the port's kind.
    host.controls.resize(ports.size());
    host.samples.resize(ports.size());
    host.atoms.resize(ports.size());
    for (size_t port = 0; port < ports.size(); ++port) {
        host.controls[port] = ports[port].default_value;
        host.samples[port].assign(kMaxFrames, 0.0f);
        host.atoms[port].assign(kAtomBytes / sizeof(uint64_t), 0);
    }
    LV2_URID_Map map{nullptr, MapUri};
    const LV2_URID atom_int = MapUri(nullptr, LV2_ATOM__Int);
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, MapUri(nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof block, atom_int, &block},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature map_feature{LV2_URID__map, &map};
    const LV2_Feature options_feature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    // With a block of 0 the list ends at its second slot, so the plug-in gets only the URID map.
    const LV2_Feature* features[] = {&map_feature, block > 0 ? &options_feature : nullptr, nullptr};
    host.handle = host.descriptor->instantiate(host.descriptor, rate, VORLA_FUZZ_LV2_BUNDLE "/", features);
    if (host.handle == nullptr) std::abort();
    // Every port is connected before activate.
    for (size_t port = 0; port < ports.size(); ++port)
        host.descriptor->connect_port(host.handle, static_cast<uint32_t>(port), host.Buffer(port));
    host.descriptor->activate(host.handle);

    int64_t frames = 0;
    // Stops at 300 operations, at the end of the input or once the frame budget is spent.
    for (int op = 0; op < kMaxOperations && !in.Empty() && frames < kFrameBudget; ++op) frames += Step(host, in);
    // Recovery runs after every input, even an empty one.
    Recover(host);
    host.descriptor->deactivate(host.handle);
    host.descriptor->cleanup(host.handle);
    return 0;
}
