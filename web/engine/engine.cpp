/*
 * Runs a patch for the web page: the constructor loads the patch text through the file-based patch
 * reader, keeps the text as JSON in m_root, installs per-module panel message collectors and
 * starts the patch. Run advances one block and mixes the chosen audio output into one buffer per
 * channel. Knob, list and note calls change pin settings in the running patch and also update
 * m_root, so a patch saved from it holds the same inputs. RenderWav drives an Engine over the
 * whole patch length and encodes the interleaved samples.
 */
#include "engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "audio_mix.h"
#include "pin_text.h"
#include "wav_bytes.h"

namespace vorla::web {

namespace {

// The in-memory file a patch text is read from; its name is the one errors name.
constexpr const char* kPatchPath = "patch.json";
// Room for one module's panel messages in one run.
constexpr size_t kPanelRoom = 64 * 1024;
// Pending events each module has room for before it allocates.
constexpr size_t kEventRoom = 256;

// Reads a patch text with vorla's patch reader.
cli::PatchFile LoadText(const std::string& text, int32_t block_size)
{
    {
        // The reader only takes a path, so the text is written to a fixed file first; the inner
        // scope closes and flushes the stream before LoadPatchFile opens it.
        std::ofstream file(kPatchPath, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file) throw std::runtime_error("the patch text cannot be stored");
    }
    cli::LoadOptions options;
    options.block_size = block_size;
    return cli::LoadPatchFile(kPatchPath, options);
}

// A knob in tenths as the patch reader turns a number into a sample value.
float SampleValue(double tenths) { return static_cast<float>(tenths / host::VORLA_PIN_TENTHS); }

}  // namespace

// m_file is built in the initialiser list, so the JSON parse in the body runs only after the
// reader has accepted the text.
Engine::Engine(const std::string& text, int32_t block_size, int32_t output) : m_file(LoadText(text, block_size))
{
    m_root = cli::Json::parse(text);  // valid: the reader took it
    // The patch as it runs here: a file saved from it renders in the same blocks.
    if (block_size > 0) m_root["block_size"] = block_size;
    host::Patch& patch = *m_file.patch;
    const int32_t block = patch.Options().block_size;
    // An output outside the patch's audio outputs leaves m_output unset and makes no channel
    // buffers, so Run returns without mixing.
    if (output >= 0 && output < static_cast<int32_t>(m_file.audio.size())) {
        m_output = output;
        // One buffer per channel of the chosen output, each one block long, which is why Run
        // refuses more frames than a block.
        m_channels.assign(m_file.audio[static_cast<size_t>(output)].channels.size(),
                          std::vector<float>(static_cast<size_t>(block), 0.0f));
    }
    // Module messages go to the page's panel: collected per run, not to a
    // panel object here.
    m_panel_messages.resize(static_cast<size_t>(patch.ModuleCount()));
    // m_panel_messages is sized before this loop and never resized afterwards, so the element
    // references the lambdas capture keep their addresses.
    for (int32_t m = 0; m < patch.ModuleCount(); ++m) {
        host::ModuleInstance& instance = patch.Instance(m);
        instance.AttachPanel(nullptr);
        MessageBuffer& messages = m_panel_messages[static_cast<size_t>(m)];
        messages.Reserve(kPanelRoom);
        instance.on_panel_message = [&messages](int32_t tag, const void* data, int32_t length) {
            messages.Append(tag, data, length);
        };
        instance.ReserveEvents(kEventRoom);
    }
    // The patch starts only after every collector is installed, so messages sent while starting
    // are collected too.
    patch.Start();
}

Engine::~Engine() = default;

std::string Engine::InfoJson() const
{
    const host::Patch& patch = *m_file.patch;
    cli::Json info;
    info["sample_rate"] = patch.Options().sample_rate;
    info["block_size"] = patch.Options().block_size;
    info["duration"] = m_file.duration;
    info["total_frames"] = m_file.total_samples;
    cli::Json modules = cli::Json::array();
    for (int32_t m = 0; m < patch.ModuleCount(); ++m) {
        // Module entries of m_root are read by the same index as the patch's modules; a missing
        // library reads as an empty string.
        const cli::Json& entry = m_root["modules"][static_cast<size_t>(m)];
        modules.push_back({{"name", patch.Name(m)},
                           {"library", entry.value("library", std::string())},
                           {"panel", m_file.patch->Panel(m) != nullptr}});
    }
    info["modules"] = modules;
    cli::Json channels = cli::Json::array();
    if (m_output >= 0)
        for (const cli::AudioChannel& channel : m_file.audio[static_cast<size_t>(m_output)].channels)
            channels.push_back(channel.signal.text);
    info["channels"] = channels;
    return info.dump();
}

void Engine::Run(int32_t frames)
{
    host::Patch& patch = *m_file.patch;
    // frames must lie in 1..block size, since the channel buffers hold one block.
    if (frames < 1 || frames > patch.Options().block_size) throw std::out_of_range("frames out of range");
    // Buffers are cleared before each block, so PanelMessages returns only what the last Run
    // produced.
    for (MessageBuffer& messages : m_panel_messages) messages.Clear();
    patch.RunBlock(frames);
    if (m_output < 0) return;
    const cli::AudioOutput& audio = m_file.audio[static_cast<size_t>(m_output)];
    for (size_t c = 0; c < m_channels.size(); ++c) {
        const cli::AudioChannel& channel = audio.channels[c];
        const float* times = channel.has_times ? patch.Samples(channel.times.pin) : nullptr;
        cli::MixChannel(channel, patch.Samples(channel.signal.pin), times, static_cast<size_t>(frames),
                        m_channels[c].data(), 1);
    }
}

const float* Engine::Channel(int32_t channel) const
{
    if (channel < 0 || channel >= ChannelCount()) return nullptr;
    return m_channels[static_cast<size_t>(channel)].data();
}

// Callers that only need a valid module pass pin 0, which also requires that module to have at
// least one pin.
void Engine::CheckPin(int32_t module, int32_t pin) const
{
    if (module < 0 || module >= m_file.patch->ModuleCount())
        throw std::out_of_range("no module " + std::to_string(module));
    const auto& pins = m_file.patch->Instance(module).Pins();
    if (pin < 0 || pin >= static_cast<int32_t>(pins.size())) throw std::out_of_range("no pin " + std::to_string(pin));
}

const float* Engine::PinSamples(int32_t module, int32_t pin) const
{
    CheckPin(module, pin);
    if (m_file.patch->Instance(module).Pins()[static_cast<size_t>(pin)].datatype != DT_FSAMPLE) return nullptr;
    return m_file.patch->Samples({module, pin});
}

// True only when the saved inputs name this pin; there is no bounds check, so callers run CheckPin
// first.
bool Engine::HasSetting(int32_t module, int32_t pin) const
{
    const std::string& name = m_file.patch->Instance(module).Pins()[static_cast<size_t>(pin)].name;
    const cli::Json& inputs = m_root["modules"][static_cast<size_t>(module)].value("inputs", cli::Json::object());
    return inputs.contains(name);
}

// The value comes from a knob turned here first, then a constant setting from the file, then the
// pin's default.
float Engine::Knob(int32_t module, int32_t pin) const
{
    const auto turned = m_knobs.find({module, pin});
    if (turned != m_knobs.end()) return turned->second;
    for (const cli::InputSetting& setting : m_file.settings)
        if (setting.pin.module == module && setting.pin.pin == pin &&
            setting.kind == cli::InputSetting::Kind::kConstant)
            return SampleValue(setting.tenths);
    return host::DefaultSampleValue(m_file.patch->Instance(module).Pins()[static_cast<size_t>(pin)]);
}

void Engine::RecordKnob(int32_t module, int32_t pin, double tenths)
{
    // The sample value is kept even when tenths is not finite; only m_root skips it.
    m_knobs[{module, pin}] = SampleValue(tenths);
    // The saved patch keeps the last finite value: a patch file holds numbers only.
    if (!std::isfinite(tenths)) return;
    const std::string& name = m_file.patch->Instance(module).Pins()[static_cast<size_t>(pin)].name;
    cli::Json& entry = m_root["modules"][static_cast<size_t>(module)];
    entry["inputs"][name] = tenths;
}

void Engine::ApplyInput(int32_t module, int32_t pin, bool retrigger)
{
    // With a keyboard, the gate adds 1 while a key is held, pitch adds (note − 69)/120 (note 81
    // gives +0.1), and amp scales by velocity/127 (64 gives about 0.504).
    float value = Knob(module, pin);
    float rest = value;  // the value for the one sample of a retrigger
    const auto keyboard = m_keyboards.find(module);
    if (keyboard != m_keyboards.end()) {
        const Keyboard& k = keyboard->second;
        if (pin == k.gate) value += k.keys.GateOpen() ? 1.0f : 0.0f;
        if (pin == k.pitch) rest = value += static_cast<float>(k.keys.Note() - 69) / 120.0f;
        if (pin == k.amp) rest = value *= static_cast<float>(k.keys.Velocity()) / 127.0f;
    }
    const int64_t clock = m_file.patch->Clock();
    std::vector<host::Breakpoint> points{{clock, value, false}};
    // Only the gate can differ from rest: with knob 0 and a retrigger the points are 0 at the
    // clock and 1 one sample later, so a held gate closes for one sample.
    if (retrigger && value != rest) points = {{clock, rest, false}, {clock + 1, value, false}};
    m_file.patch->ChangeSetting({module, pin}, std::move(points));
}

bool Engine::SetValue(int32_t module, int32_t pin, double tenths)
{
    CheckPin(module, pin);
    const host::PinDescription& description = m_file.patch->Instance(module).Pins()[static_cast<size_t>(pin)];
    if (description.direction != DR_IN || description.datatype != DT_FSAMPLE)
        throw std::out_of_range("pin " + std::to_string(pin) + " is not an audio input");
    // An input without a setting in the patch text is left unchanged and reported with false.
    if (!HasSetting(module, pin)) return false;
    RecordKnob(module, pin, tenths);
    ApplyInput(module, pin, false);
    return true;
}

cli::Json Engine::WithKnob(int32_t module, int32_t pin, double tenths) const
{
    CheckPin(module, pin);
    cli::Json root = m_root;
    const std::string& name = m_file.patch->Instance(module).Pins()[static_cast<size_t>(pin)].name;
    // A non-finite value is saved as 0, because a patch file holds numbers only.
    root["modules"][static_cast<size_t>(module)]["inputs"][name] = std::isfinite(tenths) ? tenths : 0.0;
    return root;
}

void Engine::SetList(int32_t module, int32_t pin, int32_t value)
{
    CheckPin(module, pin);
    host::ModuleInstance& instance = m_file.patch->Instance(module);
    const host::PinDescription& description = instance.Pins()[static_cast<size_t>(pin)];
    if (description.direction != DR_IN || description.datatype != DT_LIST)
        throw std::out_of_range("pin " + std::to_string(pin) + " is not a list input");
    // The value must match an entry of the pin's list text; m_root stores that entry's text, not
    // its number.
    for (const host::ListEntry& entry : host::ParseListEntries(description.extra_text)) {
        if (entry.value != value) continue;
        instance.SetList(pin, static_cast<int16_t>(value));
        m_root["modules"][static_cast<size_t>(module)]["inputs"][description.name] = entry.text;
        return;
    }
    throw std::out_of_range("the list of pin " + std::to_string(pin) + " has no entry of value " +
                            std::to_string(value));
}

cli::Json Engine::WithKeyboardInputs(int32_t module) const
{
    CheckPin(module, 0);
    cli::Json root = m_root;
    cli::Json& inputs = root["modules"][static_cast<size_t>(module)]["inputs"];
    for (const host::PinDescription& pin : m_file.patch->Instance(module).Pins()) {
        if (pin.direction != DR_IN || pin.datatype != DT_FSAMPLE) continue;
        // Only missing gate, pitch and amp inputs get defaults, so Note, which needs a setting on
        // each of them, can accept a patch loaded from this JSON.
        if ((pin.name == "gate" || pin.name == "pitch" || pin.name == "amp") && !inputs.contains(pin.name))
            inputs[pin.name] = host::DefaultTenths(pin);
    }
    return root;
}

bool Engine::Note(int32_t module, int32_t note, int32_t velocity)
{
    CheckPin(module, 0);
    if (note < 0 || note > 127 || velocity < 0 || velocity > 127)
        throw std::out_of_range("note or velocity out of range");
    Keyboard keyboard;
    const host::ModuleInstance& instance = m_file.patch->Instance(module);
    for (const host::PinDescription& pin : instance.Pins()) {
        if (pin.direction != DR_IN || pin.datatype != DT_FSAMPLE) continue;
        if (pin.name == "gate") keyboard.gate = pin.index;
        if (pin.name == "pitch") keyboard.pitch = pin.index;
        if (pin.name == "amp") keyboard.amp = pin.index;
    }
    if (keyboard.gate < 0) throw std::out_of_range("module " + std::to_string(module) + " has no gate input");
    // Any present keyboard pin without a setting makes the call return false before any key state
    // changes.
    for (int32_t pin : {keyboard.gate, keyboard.pitch, keyboard.amp})
        if (pin >= 0 && !HasSetting(module, pin)) return false;

    // try_emplace keeps an existing keyboard entry, so the held-key state persists from one note
    // to the next.
    auto it = m_keyboards.try_emplace(module, keyboard).first;
    // A three-byte note message: velocity 0 gives the note-off status, any other velocity note-on.
    const uint8_t message[3] = {static_cast<uint8_t>(velocity > 0 ? 0x90 : 0x80), static_cast<uint8_t>(note),
                                static_cast<uint8_t>(velocity)};
    const bool retrigger = it->second.keys.Apply(message, 3);
    for (int32_t pin : {keyboard.gate, keyboard.pitch, keyboard.amp})
        if (pin >= 0) ApplyInput(module, pin, retrigger);
    return true;
}

const MessageBuffer& Engine::PanelMessages(int32_t module) const
{
    CheckPin(module, 0);
    return m_panel_messages[static_cast<size_t>(module)];
}

bool Engine::PostPanelMessages(int32_t module, const uint8_t* bytes, int32_t size)
{
    CheckPin(module, 0);
    host::ModuleInstance& instance = m_file.patch->Instance(module);
    return ForEachMessage(bytes, size, [&instance](int32_t tag, const uint8_t* data, int32_t length) {
        instance.PostPanelMessage(tag, data, length);
    });
}

std::vector<uint8_t> RenderWav(const std::string& text, int32_t output)
{
    // The patch's own block size is kept here; a bad output is checked after construction, because
    // the constructor accepts one.
    Engine engine(text, 0, output);
    const cli::PatchFile& file = engine.File();
    if (output < 0 || output >= static_cast<int32_t>(file.audio.size()))
        throw std::out_of_range("the patch has no audio output " + std::to_string(output));
    const auto channels = static_cast<size_t>(engine.ChannelCount());
    const auto frames = static_cast<size_t>(file.total_samples);
    std::vector<float> interleaved(frames * channels);
    size_t done = 0;
    // Blocks run until the patch's length: 1000 frames with a block of 256 run as 256, 256, 256
    // and 232.
    while (done < frames) {
        const auto count =
            static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(engine.BlockSize()), frames - done));
        engine.Run(count);
        for (size_t c = 0; c < channels; ++c) {
            const float* samples = engine.Channel(static_cast<int32_t>(c));
            for (int32_t i = 0; i < count; ++i)
                interleaved[(done + static_cast<size_t>(i)) * channels + c] = samples[i];
        }
        done += static_cast<size_t>(count);
    }
    const cli::AudioOutput& audio = file.audio[static_cast<size_t>(output)];
    // The sample rate is rounded to the nearest integer for the WAV header.
    return cli::WavBytes(interleaved, static_cast<int32_t>(channels),
                         static_cast<int32_t>(std::lround(file.patch->Options().sample_rate)), audio.format);
}

}  // namespace vorla::web
