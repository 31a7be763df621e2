/*
 * Runs a voice's stages as one LV2 plug-in: each stage is its own Plugin, and VoiceLayoutOf maps
 * the voice's ports onto the stages' ports. The constructor connects what stays put: unrouted
 * controls, outputs the host does not see, and the buffers of wired inputs. ConnectPort forwards
 * control pointers at once but only records audio and MIDI pointers. Run cuts a host run into
 * chunks of at most the stages' block size. RunChunk then gives each stage its host buffers at the
 * chunk's offset, sums its wired inputs, runs the stages in design order and scales the voice's
 * outputs by level and envelope. Run does nothing until Activate has finished.
 */
#include "voice_plugin.h"

#include <algorithm>
#include <cstring>

#include <lv2/atom/atom.h>

#include "atom_sequence.h"
#include "lv2_error.h"

namespace vorla::lv2 {

namespace {

// Control kinds are routed straight to a float the stage reads; audio and MIDI ports are connected
// again for each chunk instead.
bool IsControl(PortKind kind) { return kind == PortKind::kKnob || kind == PortKind::kList || kind == PortKind::kFlag; }

// Null when the feature list is null or holds no URID map.
const LV2_URID_Map* UridMap(const LV2_Feature* const* features)
{
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, LV2_URID__map) == 0) return static_cast<const LV2_URID_Map*>((*feature)->data);
    return nullptr;
}

}  // namespace

VoicePlugin::VoicePlugin(const VoiceDesign& design, double sample_rate, const std::string& bundle_path,
                         const LV2_Feature* const* features)
{
    // One layout per stage, in design order, as VoiceLayoutOf requires; it throws when a design
    // pin or port is missing from them.
    std::vector<PluginLayout> layouts;
    for (const VoiceStage& stage : design.stages) {
        Stage& added = m_stages.emplace_back();
        added.plugin = std::make_unique<Plugin>(stage.module, sample_rate, bundle_path, features);
        layouts.push_back(added.plugin->Layout());
    }
    m_layout = VoiceLayoutOf(design, std::move(layouts));
    // Every stage reads the same features, so each cuts runs alike.
    m_chunk = m_stages.front().plugin->BlockSize();
    // Without a URID map m_atom_sequence stays 0, and ChunkEvents then passes the host's sequence
    // through uncut.
    if (const LV2_URID_Map* map = UridMap(features)) m_atom_sequence = map->map(map->handle, LV2_ATOM__Sequence);
    // Room for one chunk's events, held in uint64_t so the buffer keeps the 8-byte alignment atoms
    // need.
    m_chunk_events.assign(VORLA_LV2_VOICE_EVENT_BYTES / sizeof(uint64_t), 0);

    const size_t ports = m_layout.plugin.ports.size();
    m_connections.assign(ports, nullptr);
    // m_defaults stands in for any control the host has not connected, and for the level, so a
    // stage never reads a null control.
    m_defaults.resize(ports);
    for (size_t p = 0; p < ports; ++p) m_defaults[p] = m_layout.plugin.ports[p].default_value;

    // Level and MIDI (stage -1) are skipped. Routed controls connect now; signal and output ports
    // go into host_audio, because the host pointer moves with each chunk's offset.
    for (size_t p = 0; p < ports; ++p) {
        const VoiceRoute route = m_layout.routes[p];
        if (route.stage < 0) continue;
        Stage& stage = m_stages[static_cast<size_t>(route.stage)];
        const PortKind kind = m_layout.plugin.ports[p].kind;
        if (IsControl(kind)) RouteControl(p);
        if (kind == PortKind::kSignal || kind == PortKind::kOutput)
            stage.host_audio.push_back({route.port, static_cast<int32_t>(p)});
    }
    for (size_t s = 0; s < m_stages.size(); ++s) {
        Stage& stage = m_stages[s];
        const PluginLayout& layout = m_layout.stages[s];
        stage.outputs.resize(layout.ports.size());
        stage.fixed.resize(layout.ports.size());
        for (size_t i = 0; i < layout.ports.size(); ++i) {
            const auto port = static_cast<int32_t>(i);
            if (layout.ports[i].kind == PortKind::kMidiIn) stage.midi_port = port;
            // An internal control holds the voice's value for it.
            const bool routed = std::any_of(
                m_layout.routes.begin(), m_layout.routes.end(),
                [&](const VoiceRoute& route) { return route.stage == static_cast<int32_t>(s) && route.port == port; });
            // A control with no voice port reads its layout default. For an internal pin,
            // VoiceLayoutOf has already set that default to the design's value.
            if (IsControl(layout.ports[i].kind) && !routed) {
                stage.fixed[i] = layout.ports[i].default_value;
                stage.plugin->ConnectPort(static_cast<uint32_t>(i), &stage.fixed[i]);
            }
            // An output the host does not see writes into the voice's own buffer.
            const bool seen = std::any_of(stage.host_audio.begin(), stage.host_audio.end(),
                                          [port](const HostLink& link) { return link.port == port; });
            // This buffer is one chunk long, which is why Run never hands a stage more than
            // m_chunk frames; wires and the amplifier read these buffers.
            if (layout.ports[i].kind == PortKind::kOutput && !seen) {
                stage.outputs[i].assign(static_cast<size_t>(m_chunk), 0.0f);
                stage.plugin->ConnectPort(static_cast<uint32_t>(i), stage.outputs[i].data());
            }
        }
    }
    // Wired inputs: the wires into one port share its buffer, and the host's
    // signal port for it (if any) adds to them instead of feeding it directly.
    for (size_t w = 0; w < m_layout.wires.size(); ++w) {
        const VoicePortWire& wire = m_layout.wires[w];
        Stage& stage = m_stages[static_cast<size_t>(wire.to_stage)];
        auto input = std::find_if(stage.wired.begin(), stage.wired.end(),
                                  [&](const WiredInput& wired) { return wired.port == wire.to_port; });
        // The first wire into a port makes its buffer; later wires into the same port only join
        // its list.
        if (input == stage.wired.end()) {
            input = stage.wired.insert(stage.wired.end(), WiredInput());
            input->port = wire.to_port;
            input->samples.assign(static_cast<size_t>(m_chunk), 0.0f);
            const auto link = std::find_if(stage.host_audio.begin(), stage.host_audio.end(),
                                           [&](const HostLink& host) { return host.port == wire.to_port; });
            // Dropping the host link stops RunChunk from pointing the stage port at the host
            // buffer, which would bypass the sum.
            if (link != stage.host_audio.end()) {
                input->host_port = link->host_port;
                stage.host_audio.erase(link);
            }
            stage.plugin->ConnectPort(static_cast<uint32_t>(wire.to_port), input->samples.data());
        }
        input->wires.push_back(w);
    }
}

VoicePlugin::~VoicePlugin() = default;

void VoicePlugin::RouteControl(size_t port)
{
    const VoiceRoute route = m_layout.routes[port];
    // While the host has connected nothing (or null), the stage reads the port's default.
    void* data = m_connections[port] != nullptr ? m_connections[port] : &m_defaults[port];
    m_stages[static_cast<size_t>(route.stage)].plugin->ConnectPort(static_cast<uint32_t>(route.port), data);
}

void VoicePlugin::ConnectPort(uint32_t port, void* data)
{
    // Out-of-range indexes are ignored.
    if (port >= m_connections.size()) return;
    m_connections[port] = data;
    // Audio and MIDI ports are handed to the stages chunk by chunk.
    if (m_layout.routes[port].stage >= 0 && IsControl(m_layout.plugin.ports[port].kind)) RouteControl(port);
}

void VoicePlugin::Activate()
{
    // Clearing the flag first keeps Run a no-op while the stages activate.
    m_active = false;
    for (Stage& stage : m_stages) stage.plugin->Activate();
    m_active = true;
}

void VoicePlugin::Deactivate()
{
    m_active = false;
    for (Stage& stage : m_stages) stage.plugin->Deactivate();
}

const void* VoicePlugin::ChunkEvents(const void* sequence, int64_t start, int64_t count, bool last)
{
    // Pass-through when there is nothing to cut or no URID for the sequence type.
    if (sequence == nullptr || m_atom_sequence == 0) return sequence;
    // The header claims the whole buffer after itself as the sequence's room.
    const LV2_Atom room{static_cast<uint32_t>(m_chunk_events.size() * sizeof(uint64_t) - sizeof(LV2_Atom)),
                        m_atom_sequence};
    std::memcpy(m_chunk_events.data(), &room, sizeof room);
    SequenceWriter writer(m_chunk_events.data(), m_atom_sequence);
    SequenceReader reader(sequence);
    // An event takes effect at its frame or at the one before it, whichever
    // is later (the stages read a whole run so): the chunk is chosen by that.
    int64_t frame = 0;
    for (SequenceEvent event; reader.Next(event);) {
        frame = std::max(frame, event.frames);
        // Example: with chunk 64 and 150 frames, the chunks start at 0, 64 and 128. An event at
        // frame 70 lands in the second chunk at frame 6, and the last chunk keeps events stamped
        // at 150 or later instead of dropping them.
        if (frame < start || (frame >= start + count && !last)) continue;
        writer.Append(frame - start, event.type, event.body, event.size, nullptr, 0);
    }
    return m_chunk_events.data();
}

void VoicePlugin::RunChunk(int64_t start, int32_t count, const void* events, float level)
{
    // The chunk's offset into the host's buffers.
    const auto offset = static_cast<size_t>(start);
    // Stages run in design order, and a wire always leaves an earlier stage. So each wire's source
    // buffer is filled for this chunk before its target reads it.
    for (Stage& stage : m_stages) {
        for (const HostLink& link : stage.host_audio) {
            auto* host = static_cast<float*>(m_connections[static_cast<size_t>(link.host_port)]);
            // A null host buffer is passed on as null.
            stage.plugin->ConnectPort(static_cast<uint32_t>(link.port), host != nullptr ? host + offset : nullptr);
        }
        // A wired input's signal: the host's signal, then every wire's gain x
        // its output, added in the order of the wires.
        for (WiredInput& input : stage.wired) {
            float* samples = input.samples.data();
            const auto* host = input.host_port >= 0
                                   ? static_cast<const float*>(m_connections[static_cast<size_t>(input.host_port)])
                                   : nullptr;
            // Without a host signal, the first wire assigns rather than adds, overwriting the
            // previous chunk's sum.
            bool first = host == nullptr;
            if (host != nullptr) std::copy_n(host + offset, count, samples);
            for (const size_t w : input.wires) {
                const VoicePortWire& wire = m_layout.wires[w];
                const float* from =
                    m_stages[static_cast<size_t>(wire.from_stage)].outputs[static_cast<size_t>(wire.from_port)].data();
                if (first) {
                    for (int32_t i = 0; i < count; ++i) samples[i] = from[i] * wire.gain;
                } else {
                    for (int32_t i = 0; i < count; ++i) samples[i] += from[i] * wire.gain;
                }
                first = false;
            }
        }
        // Every stage with a MIDI port gets the same chunk's events.
        if (stage.midi_port >= 0)
            stage.plugin->ConnectPort(static_cast<uint32_t>(stage.midi_port), const_cast<void*>(events));
        stage.plugin->Run(static_cast<uint32_t>(count));
    }
    // The amplifier, as a patch's audio output forms a sample: signal x gain,
    // then x the envelope.
    const float* envelope = m_stages[static_cast<size_t>(m_layout.amplifier_stage)]
                                .outputs[static_cast<size_t>(m_layout.amplifier_port)]
                                .data();
    // Only voice outputs the host has connected are scaled. The envelope is the amplifier stage's
    // internal output in its own chunk buffer. Example: level 0.15 and envelope 0.5 turn a sample
    // of 0.8 into 0.06.
    for (size_t p = 0; p < m_layout.plugin.ports.size(); ++p) {
        if (m_layout.plugin.ports[p].kind != PortKind::kOutput || m_connections[p] == nullptr) continue;
        float* out = static_cast<float*>(m_connections[p]) + offset;
        for (int32_t i = 0; i < count; ++i) {
            float v = out[i] * level;
            v *= envelope[i];
            out[i] = v;
        }
    }
}

void VoicePlugin::Run(uint32_t frames)
{
    if (!m_active || frames == 0) return;
    const auto level_port = static_cast<size_t>(m_layout.level_port);
    // The level is read once per Run, so all chunks of a run share it.
    const float level = m_connections[level_port] != nullptr ? *static_cast<const float*>(m_connections[level_port])
                                                             : m_defaults[level_port];
    const void* sequence = m_connections[static_cast<size_t>(m_layout.midi_port)];
    // A run that fits in one chunk gets the host's sequence as is; only longer runs need a
    // sequence per chunk.
    const bool cut = frames > static_cast<uint32_t>(m_chunk);
    for (uint32_t start = 0; start < frames;) {
        const auto count = static_cast<int32_t>(std::min<uint32_t>(frames - start, static_cast<uint32_t>(m_chunk)));
        // The last flag lets the final chunk take events stamped at or after the run's end.
        const bool last = start + static_cast<uint32_t>(count) == frames;
        RunChunk(start, count, cut ? ChunkEvents(sequence, start, count, last) : sequence, level);
        start += static_cast<uint32_t>(count);
    }
}

}  // namespace vorla::lv2
