// Inside a running plug-in: the samples its module is given and whether the
// module sleeps, which an LV2 host cannot see. The input statuses derived from
// the data, and MIDI notes on the gate, pitch and amp inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "input_status.h"
#include "panel_message.h"
#include "plugin.h"
#include "sample_scan.h"

namespace vorla::lv2 {

// What a running plug-in keeps to itself: its ports, the block size it chose
// and the module object of its last activation (null before the first).
class PluginInspector {
public:
    static const PluginLayout& Layout(const Plugin& plugin) { return plugin.m_layout; }
    static int32_t BlockSize(const Plugin& plugin) { return plugin.m_block_size; }
    static const host::ModuleInstance* Module(const Plugin& plugin) { return plugin.m_instance.get(); }
    // The module objects of the next activations start their clock at `clock`.
    static void StartClockAt(Plugin& plugin, int64_t clock) { plugin.m_start_clock = clock; }
};

}  // namespace vorla::lv2

namespace {

using vorla::lv2::InputStatus;
using vorla::lv2::Plugin;
using vorla::lv2::PluginInspector;
using vorla::lv2::PortKind;
using vorla::lv2::VORLA_LV2_SETTLE_SAMPLES;

// A small LV2 host around one Plugin: buffers for every port, MIDI events for
// the next run.
class PluginRig {
public:
    explicit PluginRig(const std::string& module)
    {
        m_map = {this, [](LV2_URID_Map_Handle handle, const char* uri) {
                     auto& uris = static_cast<PluginRig*>(handle)->m_uris;
                     const auto found = uris.find(uri);
                     if (found != uris.end()) return found->second;
                     const auto id = static_cast<LV2_URID>(uris.size() + 1);
                     uris[uri] = id;
                     return id;
                 }};
        // The host's usual run is 256 frames: the envelopes sleep only after a
        // whole call of the block size they were opened for.
        const int32_t block = 256;
        const LV2_Options_Option options[] = {
            {LV2_OPTIONS_INSTANCE, 0, m_map.map(this, LV2_BUF_SIZE__nominalBlockLength), sizeof block,
             m_map.map(this, LV2_ATOM__Int), &block},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        const LV2_Feature map{LV2_URID__map, &m_map};
        const LV2_Feature options_feature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        const LV2_Feature* features[] = {&map, &options_feature, nullptr};
        plugin = std::make_unique<Plugin>(module, 44100.0, VORLA_LV2_BUNDLE_DIR, features);
        const auto& ports = PluginInspector::Layout(*plugin).ports;
        m_buffers.resize(ports.size());
        for (size_t i = 0; i < ports.size(); ++i) {
            m_buffers[i].assign(kFrames + 1024, 0.0f);
            if (ports[i].kind == PortKind::kKnob || ports[i].kind == PortKind::kList)
                m_buffers[i][0] = ports[i].default_value;
            plugin->ConnectPort(static_cast<uint32_t>(i), m_buffers[i].data());
        }
        plugin->Activate();
    }

    float* Port(const std::string& symbol)
    {
        const auto& ports = PluginInspector::Layout(*plugin).ports;
        for (size_t i = 0; i < ports.size(); ++i)
            if (ports[i].symbol == symbol) return m_buffers[i].data();
        ADD_FAILURE() << "no port " << symbol;
        return m_buffers[0].data();
    }
    // What the module read on a pin in the last piece.
    const float* Read(const std::string& pin) const
    {
        const auto* module = PluginInspector::Module(*plugin);
        return module->Buffer(module->FindPin(pin));
    }
    bool Asleep() const { return PluginInspector::Module(*plugin)->Asleep(); }

    bool HasPort(const std::string& symbol) const
    {
        const auto& ports = PluginInspector::Layout(*plugin).ports;
        return std::any_of(ports.begin(), ports.end(), [&](const auto& port) { return port.symbol == symbol; });
    }

    void Note(int64_t frame, std::vector<uint8_t> bytes) { m_notes.emplace_back(frame, std::move(bytes)); }
    // A panel message (tag, then its bytes) at `frame` of the next run.
    void PanelMessage(int64_t frame, uint32_t tag)
    {
        std::vector<uint8_t> body(sizeof tag);
        std::memcpy(body.data(), &tag, sizeof tag);
        m_panel_in.emplace_back(frame, std::move(body));
    }

    void Run(uint32_t frames)
    {
        if (HasPort("midi_in")) WriteSequence("midi_in", m_notes, m_map.map(this, LV2_MIDI__MidiEvent));
        if (HasPort("panel_in")) WriteSequence("panel_in", m_panel_in, m_map.map(this, VORLA_LV2_PANEL_MESSAGE));
        if (HasPort("panel_out")) {
            // The whole buffer is room for the plug-in's messages.
            const LV2_Atom room{static_cast<uint32_t>((kFrames + 1024) * sizeof(float) - sizeof(LV2_Atom)), 0};
            std::memcpy(Port("panel_out"), &room, sizeof room);
        }
        m_notes.clear();
        m_panel_in.clear();
        plugin->Run(frames);
    }

    // The panel messages of the last run: frame, then the body (tag and bytes).
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> PanelOutput()
    {
        std::vector<std::pair<int64_t, std::vector<uint8_t>>> messages;
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(Port("panel_out"));
        LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
        {
            const auto* body = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
            messages.emplace_back(event->time.frames, std::vector<uint8_t>(body, body + event->body.size));
        }
        return messages;
    }

    static constexpr uint32_t kFrames = 4096;
    std::unique_ptr<Plugin> plugin;

private:
    using Events = std::vector<std::pair<int64_t, std::vector<uint8_t>>>;

    void WriteSequence(const std::string& symbol, const Events& events, LV2_URID type)
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(Port(symbol));
        sequence->atom.type = m_map.map(this, LV2_ATOM__Sequence);
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        sequence->body = {0, 0};
        for (const auto& [frame, bytes] : events) {
            auto* at = reinterpret_cast<uint8_t*>(sequence) + sizeof(LV2_Atom) + lv2_atom_pad_size(sequence->atom.size);
            auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
            event->time.frames = frame;
            event->body = {static_cast<uint32_t>(bytes.size()), type};
            std::copy(bytes.begin(), bytes.end(), at + sizeof(LV2_Atom_Event));
            sequence->atom.size += lv2_atom_pad_size(static_cast<uint32_t>(sizeof(LV2_Atom_Event) + bytes.size()));
        }
    }

    std::map<std::string, LV2_URID> m_uris;
    LV2_URID_Map m_map{};
    std::vector<std::vector<float>> m_buffers;
    Events m_notes;
    Events m_panel_in;
};

// An idle envelope sleeps; a gate edge in the signal wakes it at that sample; a
// moving input keeps it awake until it has rested.
TEST(Lv2Sleep, IdleEnvelopeSleepsAndWakesOnTheData)
{
    PluginRig rig("ovenda");
    ASSERT_EQ(PluginInspector::BlockSize(*rig.plugin), 256) << "the host's nominal block";
    for (int i = 0; i < 16; ++i) rig.Run(256);
    EXPECT_TRUE(rig.Asleep()) << "idle with still inputs";

    float* gate = rig.Port("gate_signal");
    for (int i = 0; i < 256; ++i) gate[i] = i < 100 ? 0.0f : 1.0f;
    rig.Run(256);
    EXPECT_FALSE(rig.Asleep()) << "woken by the gate";
    EXPECT_EQ(rig.Port("out")[99], 0.0f);
    EXPECT_GT(rig.Port("out")[255], 0.0f);

    // Released: the envelope comes to rest and sleeps again.
    for (int i = 0; i < 256; ++i) gate[i] = 0.0f;
    for (int i = 0; i < 400; ++i) rig.Run(256);
    EXPECT_TRUE(rig.Asleep()) << "at rest after the release";

    // A moving attack time keeps it awake; once the signal rests, it sleeps.
    float* attack = rig.Port("a_signal");
    for (int block = 0; block < 20; ++block) {
        for (int i = 0; i < 256; ++i) attack[i] = 0.3f + 0.1f * std::sin(0.01f * static_cast<float>(block * 256 + i));
        rig.Run(256);
        EXPECT_FALSE(rig.Asleep()) << "with a streaming input, block " << block;
    }
    for (int i = 0; i < 256; ++i) attack[i] = 0.5f;
    for (int i = 0; i < 16; ++i) rig.Run(256);
    EXPECT_TRUE(rig.Asleep()) << "after the input came to rest";
}

// MIDI notes on the module's inputs: the gate at the notes' frames, the last
// note's pitch (0.5 + (note - 69) / 120 on top of the pitch knob's 0.5 at its
// default... so note 69 reads 0.5), a retrigger dip, velocity on amp.
TEST(Lv2Midi, LastNoteRuleOnGateAndPitch)
{
    PluginRig rig("ruzoduru");
    rig.Note(10, {0x90, 81, 100});  // first key
    rig.Note(50, {0x91, 60, 100});  // second key, another channel: retrigger, pitch 60
    rig.Note(80, {0x80, 60, 0});    // second key up: back to 81, no retrigger
    rig.Note(90, {0x90, 81, 0});    // note on with velocity 0: first key up
    rig.Run(128);
    const float* gate = rig.Read("gate");
    const float* pitch = rig.Read("pitch");
    const float p81 = 0.5f + 12.0f / 120.0f;
    const float p60 = 0.5f + -9.0f / 120.0f;
    struct Expect {
        int from, to;
        float gate, pitch;
    };
    const Expect spans[] = {{0, 10, 0.0f, 0.5f}, {10, 50, 1.0f, p81}, {50, 51, 0.0f, p60},
                            {51, 80, 1.0f, p60}, {80, 90, 1.0f, p81}, {90, 128, 0.0f, p81}};
    for (const Expect& span : spans)
        for (int i = span.from; i < span.to; ++i) {
            ASSERT_EQ(gate[i], span.gate) << "gate at " << i;
            ASSERT_FLOAT_EQ(pitch[i], span.pitch) << "pitch at " << i;
        }
}

TEST(Lv2Midi, VelocityScalesAmpAndGarbageChangesNothing)
{
    PluginRig rig("morvet");
    rig.Port("amp")[0] = 8.0f;  // amp knob 0.8
    rig.Note(5, {0x90, 64, 64});
    rig.Run(64);
    EXPECT_FLOAT_EQ(rig.Read("amp")[4], 0.8f) << "before the first note: velocity 127";
    EXPECT_FLOAT_EQ(rig.Read("amp")[5], 0.8f * 64.0f / 127.0f);
    rig.Note(0, {0xB0, 123, 0});  // all notes off
    rig.Run(64);
    EXPECT_EQ(rig.Read("gate")[0], 0.0f);

    // clang-format off
    const std::vector<std::vector<uint8_t>> garbage = {
        {60, 100},              // running status: data bytes alone
        {0x90, 60},             // truncated note on
        {0x90},                 // status byte alone
        {0x90, 200, 100},       // note number out of range
        {0x90, 60, 0xFF},       // velocity out of range
        {0xF0, 0x7E, 0x7F, 0xF7},  // system exclusive
        {0xA0, 60, 100},        // aftertouch
        {},                     // empty
    };
    // clang-format on
    for (const auto& bytes : garbage) {
        rig.Note(3, bytes);
        rig.Run(64);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(rig.Read("gate")[i], 0.0f) << "after garbage of " << bytes.size() << " bytes";
    }
    // Stamped past the end of its run: takes effect from the next run's start.
    rig.Note(1000, {0x90, 70, 127});
    rig.Run(64);
    EXPECT_EQ(rig.Read("gate")[63], 0.0f);
    rig.Run(64);
    EXPECT_EQ(rig.Read("gate")[0], 1.0f);
}

// What a plug-in plays across its clock's 32-bit wrap, from its module
// object's clock `start` on: every output sample, and (koptra) every panel
// message with its sample, answered with the panel's "ack" in the next run.
// The events crowd around sample kWrapAt, where the clock passes the wrap
// when `start` is kWrapAt before it: notes, steps and streams in every
// signal, a list control that moves.
struct WrapRender {
    std::vector<float> outputs;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> messages;
};
constexpr int64_t kWrapAt = 3000;

WrapRender RenderFrom(const std::string& module, int64_t start)
{
    PluginRig rig(module);
    PluginInspector::StartClockAt(*rig.plugin, start);
    rig.plugin->Activate();
    const auto& ports = PluginInspector::Layout(*rig.plugin).ports;
    // Notes (absolute sample, bytes): a key across the wrap, a second key
    // just before it, both released just after.
    const std::vector<std::pair<int64_t, std::vector<uint8_t>>> notes = {
        {kWrapAt - 40, {0x90, 64, 100}}, {kWrapAt - 1, {0x90, 69, 90}}, {kWrapAt, {0x80, 69, 0}},
        {kWrapAt + 1, {0x90, 71, 127}},  {kWrapAt + 30, {0x80, 71, 0}}, {kWrapAt + 31, {0x80, 64, 0}}};
    WrapRender render;
    constexpr int64_t kTotal = 8000;
    constexpr uint32_t kRun = 256;  // the wrap falls inside a run
    bool acked = true;
    for (int64_t done = 0; done < kTotal; done += kRun) {
        for (size_t p = 0; p < ports.size(); ++p) {
            const auto j = static_cast<int64_t>(p);
            float* samples = rig.Port(ports[p].symbol);
            if (ports[p].kind == PortKind::kSignal) {
                // Steps every 211 samples, and a stream of changes around the wrap.
                for (int64_t i = 0; i < kRun; ++i) {
                    const int64_t n = done + i;
                    const bool streaming = n >= kWrapAt - 50 && n < kWrapAt + 50;
                    samples[i] = 0.05f * static_cast<float>(j + 1) * static_cast<float>((n / 211 + j) % 3) +
                                 (streaming ? 0.001f * static_cast<float>(n % 5) : 0.0f);
                }
            } else if (ports[p].kind == PortKind::kList && ports[p].symbol == "contour") {
                samples[0] = done < kWrapAt - kRun ? 3.0f : (done < kWrapAt ? 14.0f : 20.0f);
            }
        }
        if (rig.HasPort("midi_in"))
            for (const auto& [n, bytes] : notes)
                if (n >= done && n < done + kRun) rig.Note(n - done, bytes);
        if (!acked) rig.PanelMessage(0, static_cast<uint32_t>(VORLA_TAG('a', 'c', 'k', 0)));
        acked = true;
        rig.Run(kRun);
        for (const auto& port : ports) {
            if (port.kind != PortKind::kOutput) continue;
            const float* samples = rig.Port(port.symbol);
            render.outputs.insert(render.outputs.end(), samples, samples + kRun);
        }
        if (rig.HasPort("panel_out"))
            for (auto& [frame, body] : rig.PanelOutput()) {
                render.messages.emplace_back(done + frame, std::move(body));
                acked = false;
            }
    }
    return render;
}

// Started just before the wrap at 2^31 (where the module's 32-bit clock turns
// negative) or at 2^32 (where it returns to 0), or 2^32 later, a plug-in plays
// exactly what it plays from clock 0: every note, input status and list change
// at its sample, every panel message at its sample with its bytes.
TEST(Lv2Clock, EventsKeepTheirSamplesAcrossTheWrap)
{
    const int64_t starts[] = {(int64_t{1} << 31) - kWrapAt, (int64_t{1} << 32) - kWrapAt, (int64_t{3} << 32) - kWrapAt};
    for (const char* module : {"ovenda", "morvet", "ruzoduru", "vimbel", "durvane", "koptra"}) {
        const WrapRender from_zero = RenderFrom(module, 0);
        for (const int64_t start : starts) {
            const WrapRender wrapped = RenderFrom(module, start);
            ASSERT_EQ(wrapped.outputs.size(), from_zero.outputs.size());
            for (size_t i = 0; i < from_zero.outputs.size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(wrapped.outputs[i]), std::bit_cast<uint32_t>(from_zero.outputs[i]))
                    << module << " started at " << start << ", output sample " << i;
            EXPECT_EQ(wrapped.messages, from_zero.messages) << module << " started at " << start;
        }
        if (std::string(module) == "koptra") {
            EXPECT_GT(from_zero.messages.size(), 25u) << "windows all along";
        }
    }
}

// The queue of panel messages waiting for room: first in, first out, across
// the moves that make room at its end; a message that finds no room is refused
// and the queue keeps what it held.
TEST(Lv2PanelQueue, KeepsOrderAndItsBound)
{
    vorla::lv2::PanelQueue queue;
    queue.Reserve(100);
    std::vector<uint8_t> bytes(100);  // room for the longest push
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    std::vector<std::pair<uint32_t, uint32_t>> expected;  // tag, length, in queue order
    uint32_t tag = 0;
    // (push: length; or pop: -1), with what the push answers.
    const std::vector<std::pair<int, bool>> steps = {{20, true}, {30, true}, {40, false},  // 28 + 38 + 48 > 100
                                                     {-1, true}, {40, true},  // room at the front: the records move
                                                     {0, true},  {-1, true}, {-1, true},  {24, true},
                                                     {16, true}, {-1, true}, {-1, true},  {-1, true},
                                                     {92, true}, {1, false}, {-1, true},  {93, false}};
    for (const auto& [length, accepted] : steps) {
        if (length < 0) {
            ASSERT_FALSE(queue.Empty());
            const auto message = queue.Front();
            EXPECT_EQ(message.tag, expected.front().first);
            ASSERT_EQ(message.bytes.size(), expected.front().second);
            EXPECT_TRUE(std::equal(message.bytes.begin(), message.bytes.end(), bytes.begin()));
            queue.Pop();
            expected.erase(expected.begin());
        } else {
            ++tag;
            const bool pushed = queue.Push(tag, bytes.data(), static_cast<uint32_t>(length));
            EXPECT_EQ(pushed, accepted) << "message " << tag << " of " << length << " bytes";
            if (pushed) expected.emplace_back(tag, static_cast<uint32_t>(length));
        }
        EXPECT_EQ(queue.Count(), expected.size());
    }
    EXPECT_TRUE(queue.Empty());
}

// The statuses told for a run of samples, scanned in pieces of `piece` samples.
std::vector<std::pair<int32_t, int64_t>> Tells(const std::vector<float>& samples, int32_t piece)
{
    InputStatus status;
    std::vector<std::pair<int32_t, int64_t>> tells;
    for (size_t at = 0; at < samples.size(); at += static_cast<size_t>(piece)) {
        const auto count = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(piece), samples.size() - at));
        status.Scan(samples.data() + at, count, static_cast<int64_t>(at),
                    [&](int32_t s, int64_t clock) { tells.emplace_back(s, clock); });
    }
    return tells;
}

TEST(Lv2Statuses, DerivedFromTheSamples)
{
    using Tell = std::pair<int32_t, int64_t>;
    const auto signal = [](int n, auto f) {
        std::vector<float> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = f(i);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<float> samples;
        std::vector<Tell> tells;
    };
    const float nan = std::nanf("");
    const std::vector<Case> cases = {
        {"constant, not zero", signal(500, [](int) { return 0.7f; }), {}},
        {"constant NaN", signal(500, [&](int) { return nan; }), {}},
        {"one step", signal(500, [](int i) { return i < 123 ? 0.0f : 1.0f; }), {{STATUS_CHANGED_ONCE, 123}}},
        {"steps far apart",
         signal(500, [](int i) { return i < 100   ? 0.0f
                                        : i < 300 ? 1.0f
                                                  : 0.5f; }),
         {{STATUS_CHANGED_ONCE, 100}, {STATUS_CHANGED_ONCE, 300}}},
        {"a 10-sample pulse",
         signal(500, [](int i) { return i >= 100 && i < 110 ? 1.0f : 0.0f; }),
         {{STATUS_CHANGED_ONCE, 100}, {STATUS_STREAMING, 110}, {STATUS_CHANGED_ONCE, 174}}},
        {"a ramp, then still",
         signal(500, [](int i) { return static_cast<float>(std::min(std::max(i, 50), 200)); }),
         {{STATUS_CHANGED_ONCE, 51}, {STATUS_STREAMING, 52}, {STATUS_CHANGED_ONCE, 264}}},
        {"a ramp, a rest, a step",
         signal(600, [](int i) { return i < 100   ? static_cast<float>(i)
                                        : i < 400 ? 99.0f
                                                  : 5.0f; }),
         {{STATUS_CHANGED_ONCE, 1}, {STATUS_STREAMING, 2}, {STATUS_CHANGED_ONCE, 163}, {STATUS_CHANGED_ONCE, 400}}},
        {"minus zero after zero",
         signal(100, [](int i) { return i < 40 ? 0.0f : -0.0f; }),
         {{STATUS_CHANGED_ONCE, 40}}},
    };
    for (const Case& c : cases)
        for (int32_t piece : {1, 7, 64, 1024})
            EXPECT_EQ(Tells(c.samples, piece), c.tells) << c.what << ", pieces of " << piece;
}

// The statuses of a whole signal from its list of changes: each change after
// a still input is "changed once", unless it comes within the settle time of
// the change before it (then "streaming"); a streaming input settles ("changed
// once") the settle time after its last change.
std::vector<std::pair<int32_t, int64_t>> RuleTells(const std::vector<float>& samples)
{
    std::vector<std::pair<int32_t, int64_t>> tells;
    bool streaming = false;
    int64_t previous = -1;
    for (size_t j = 1; j < samples.size(); ++j) {
        if (std::bit_cast<uint32_t>(samples[j]) == std::bit_cast<uint32_t>(samples[j - 1])) continue;
        const auto at = static_cast<int64_t>(j);
        const bool recent = previous >= 0 && at - previous < VORLA_LV2_SETTLE_SAMPLES;
        if (streaming && !recent) tells.emplace_back(STATUS_CHANGED_ONCE, previous + VORLA_LV2_SETTLE_SAMPLES);
        if (streaming && recent) {
            previous = at;
            continue;
        }
        streaming = recent;
        tells.emplace_back(recent ? STATUS_STREAMING : STATUS_CHANGED_ONCE, at);
        previous = at;
    }
    if (streaming && previous + VORLA_LV2_SETTLE_SAMPLES < static_cast<int64_t>(samples.size()))
        tells.emplace_back(STATUS_CHANGED_ONCE, previous + VORLA_LV2_SETTLE_SAMPLES);
    return tells;
}

// Signals whose changes fall at every gap around the settle time and the
// scan's chunks: runs of changes every `gap` samples between rests.
TEST(Lv2Statuses, ChangesAtEveryGapFollowTheRules)
{
    uint32_t seed = 12345;
    const auto next = [&](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<float> samples;
        float value = 0.0f;
        while (samples.size() < 3000) {
            const uint32_t gap = 1 + next(70);
            const uint32_t changes = next(12);
            for (uint32_t c = 0; c < changes; ++c) {
                value += 1.0f;
                samples.insert(samples.end(), gap, value);
            }
            samples.insert(samples.end(), next(200), value);  // a rest, maybe none
        }
        const auto expected = RuleTells(samples);
        for (int32_t piece : {1, 31, 32, 33, 100, 1024})
            ASSERT_EQ(Tells(samples, piece), expected) << "trial " << trial << ", pieces of " << piece;
    }
}

// The check that a port at rest stayed at rest, in every form this processor
// runs: against the plain comparison, at every start address, with one
// sample off at each place (a sign bit, a NaN payload, a neighbouring value).
TEST(Lv2SampleScan, EveryFormFindsEveryDifference)
{
    const std::vector<vorla::lv2::SampleScanForm> forms = vorla::lv2::SampleScanForms();
    EXPECT_EQ(vorla::lv2::ChooseSampleScan(), forms.back().scan);
    const uint32_t bits = std::bit_cast<uint32_t>(0.0f);
    const std::vector<uint32_t> others = {std::bit_cast<uint32_t>(-0.0f), 0x7FC00001u, 1u};
    std::vector<float> buffer(1200, 0.0f);
    for (const auto& [name, scan] : forms) {
        for (int32_t start = 0; start < 17; ++start) {
            for (const int32_t count : {0, 1, 7, 15, 16, 17, 63, 64, 65, 128, 255, 1024, 1100}) {
                float* samples = buffer.data() + start;
                ASSERT_TRUE(scan(samples, count, bits)) << name << " start " << start << " count " << count;
                for (int32_t at = 0; at < count; ++at) {
                    samples[at] = std::bit_cast<float>(others[static_cast<size_t>(at) % others.size()]);
                    ASSERT_FALSE(scan(samples, count, bits))
                        << name << " start " << start << " count " << count << " off at " << at;
                    samples[at] = 0.0f;
                }
            }
        }
    }
}

}  // namespace
