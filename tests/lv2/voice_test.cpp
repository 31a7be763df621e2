// The ruzoduru voice plug-in through lilv, as an LV2 host plays it: the same
// sound as `vorla render` makes of the voice patch, silence until the first
// note, every note within full scale, note 69 at 440 Hz, the instrument class,
// and hostile input without allocating.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>

#include "allocation_counter.h"
#include "hostile_values.h"
#include "lilv_host.h"

namespace {

namespace fs = std::filesystem;
using vorla::test::LilvHost;

constexpr const char* kVoice = "ruzoduru-voice";
constexpr double kRate = 44100.0;

struct MidiEvent {
    int64_t frame;
    std::vector<uint8_t> bytes;
};

// The phrase of patches/ruzoduru-voice.json: note 69 from 0.1 s to 0.4 s; note
// 76 at velocity 100 from 0.5 s to 1.1 s, with note 72 pressed over it at 0.7 s
// (a retrigger) and released at 0.9 s (back to 76).
const std::vector<MidiEvent>& Phrase()
{
    static const std::vector<MidiEvent> phrase = {
        {4410, {0x90, 69, 127}},  {17640, {0x80, 69, 0}}, {22050, {0x90, 76, 100}},
        {30870, {0x90, 72, 127}}, {39690, {0x80, 72, 0}}, {48510, {0x80, 76, 64}},
    };
    return phrase;
}

// Plays `events` for `total` samples in runs of the given lengths (repeated; 0
// is a run of no samples); answers the two outputs.
std::vector<std::vector<float>> Play(LilvHost& host, const std::vector<MidiEvent>& events, int64_t total,
                                     const std::vector<uint32_t>& lengths)
{
    std::vector<std::vector<float>> out(2);
    int64_t done = 0;
    for (size_t k = 0; done < total; ++k) {
        const auto length = static_cast<uint32_t>(std::min<int64_t>(lengths[k % lengths.size()], total - done));
        for (const MidiEvent& event : events)
            if (event.frame >= done && event.frame < done + length && length > 0)
                host.Note(event.frame - done, event.bytes);
        host.Run(length);
        for (size_t c = 0; c < 2; ++c) {
            const float* samples = host.Output(c == 0 ? "out_1" : "out_2");
            out[c].insert(out[c].end(), samples, samples + length);
        }
        done += length;
    }
    return out;
}

float Peak(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// The voice patch rendered by the real program into a float file, one vector
// per channel.
std::vector<std::vector<float>> RenderVoicePatch()
{
    const fs::path out = fs::temp_directory_path() / ("vorla-voice-" + std::to_string(getpid()) + ".wav");
    const std::string command = std::string(VORLA_PROGRAM) + " render " + VORLA_VOICE_PATCH + " --plugins " +
                                VORLA_PLUGIN_DIR + " -o " + out.string() + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    std::vector<std::vector<float>> channels(2);
    if (file == nullptr || info.channels != 2) {
        ADD_FAILURE() << "cannot read " << out << " as a two-channel file";
        if (file != nullptr) sf_close(file);
        return channels;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    fs::remove(out);
    for (size_t i = 0; i < interleaved.size(); ++i) channels[i % 2].push_back(interleaved[i]);
    return channels;
}

// The first sample where two signals differ bit for bit, or -1.
int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int64_t>(i);
    return -1;
}

// The MIDI phrase through the plug-in at its defaults is, sample for sample,
// the voice patch (envelope wired into the filter, outputs times the envelope)
// as `vorla render` makes it with the same gate, pitch and velocity, however
// the host cuts its runs.
TEST(RuzoduruVoice, PlaysTheVoicePatchAsVorlaRendersIt)
{
    const std::vector<std::vector<float>> reference = RenderVoicePatch();
    ASSERT_EQ(reference[0].size(), 66150u);
    EXPECT_EQ(Peak(reference[0], 0, 4410), 0.0f) << "the patch sounds before its first gate";
    EXPECT_GT(Peak(reference[0], 4410, 17640), 0.01f) << "the patch makes no sound";

    struct Case {
        const char* what;
        int32_t nominal_block;
        std::vector<uint32_t> lengths;
    };
    const std::vector<Case> cases = {
        {"host block 256, runs of 256", 256, {256}},
        {"host block 256, runs cut into blocks, empty runs", 256, {1000, 0, 7, 3000, 64}},
        {"no block named, runs of 8192", 0, {8192, 5}},
    };
    for (const Case& c : cases) {
        LilvHost host(kVoice, kRate, c.nominal_block);
        host.Activate();
        const auto played = Play(host, Phrase(), static_cast<int64_t>(reference[0].size()), c.lengths);
        EXPECT_EQ(FirstDifference(played[0], reference[0]), -1) << c.what << ": out 1";
        EXPECT_EQ(FirstDifference(played[1], reference[1]), -1) << c.what << ": out 2";
    }
}

// The voice's description as lilv reads it from the bundle.
class Description {
public:
    Description() : m_world(lilv_world_new())
    {
        LilvNode* bundle = lilv_new_file_uri(m_world, nullptr, VORLA_LV2_BUNDLE_DIR "/");
        lilv_world_load_bundle(m_world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(m_world, "urn:vorla:lv2:ruzoduru-voice");
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_world), uri);
        lilv_node_free(uri);
    }
    ~Description() { lilv_world_free(m_world); }
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;

    LilvWorld* World() const { return m_world; }
    const LilvPlugin* plugin = nullptr;

private:
    LilvWorld* m_world;
};

// No note, no sound: whatever the controls say, every output sample is 0 until
// the first note; the note then sounds.
TEST(RuzoduruVoice, SilentUntilTheFirstNote)
{
    enum class Controls { kDefaults, kMinimum, kMaximum };
    for (const Controls controls : {Controls::kDefaults, Controls::kMinimum, Controls::kMaximum}) {
        LilvHost host(kVoice, kRate, 256);
        if (controls != Controls::kDefaults) {
            const Description description;
            ASSERT_NE(description.plugin, nullptr);
            const uint32_t count = lilv_plugin_get_num_ports(description.plugin);
            std::vector<float> minimum(count), maximum(count);
            lilv_plugin_get_port_ranges_float(description.plugin, minimum.data(), maximum.data(), nullptr);
            // Every control at one end of its range; the output level stays,
            // so that the note can be heard.
            for (const std::string& symbol : host.ControlInputs())
                if (symbol != "level")
                    host.Control(symbol) = (controls == Controls::kMinimum ? minimum : maximum)[host.Index(symbol)];
        }
        host.Activate();
        const auto silent = Play(host, {{30000, {0x80, 69, 0}}, {40000, {0xB0, 123, 0}}}, 88200, {512});
        EXPECT_EQ(std::max(Peak(silent[0]), Peak(silent[1])), 0.0f) << "controls " << static_cast<int>(controls);
        const auto note = Play(host, {{100, {0x90, 69, 127}}}, 8192, {512});
        EXPECT_EQ(Peak(note[0], 0, 100), 0.0f);
        EXPECT_GT(Peak(note[0], 100), 0.0f) << "controls " << static_cast<int>(controls) << ": the note is silent";
    }
}

// At the defaults the loudest of all notes, each at full velocity from
// silence, peaks below full scale on both outputs, at the usual sample rates.
class EveryRate : public ::testing::TestWithParam<double> {};

TEST_P(EveryRate, EveryNoteAtFullVelocityStaysBelowFullScale)
{
    const double rate = GetParam();
    const auto length = static_cast<int64_t>(rate * 0.3);  // attack, decay and some sustain
    float loudest = 0.0f;
    int loudest_note = -1;
    for (int note = 0; note < 128; ++note) {
        LilvHost host(kVoice, rate, 512);
        host.Activate();
        const auto out = Play(host, {{0, {0x90, static_cast<uint8_t>(note), 127}}}, length, {512});
        const float peak = std::max(Peak(out[0]), Peak(out[1]));
        if (peak > loudest) {
            loudest = peak;
            loudest_note = note;
        }
    }
    const double dbfs = 20.0 * std::log10(loudest);
    EXPECT_LT(loudest, 1.0f) << "note " << loudest_note << " peaks at " << dbfs << " dBFS";
    EXPECT_GT(loudest, 0.1f) << "the notes are hardly audible";
    std::printf("%.0f Hz: the loudest note, %d, peaks at %.1f dBFS\n", rate, loudest_note, dbfs);
}

INSTANTIATE_TEST_SUITE_P(Lv2, EveryRate, ::testing::Values(44100.0, 48000.0, 96000.0),
                         [](const ::testing::TestParamInfo<double>& param) {
                             return std::to_string(static_cast<int>(param.param)) + "Hz";
                         });

// The strongest frequency of a signal between `low` and `high` Hz (a Hann
// window, then the magnitude every 0.25 Hz).
double StrongestFrequency(const std::vector<float>& samples, double low, double high)
{
    const size_t n = samples.size();
    std::vector<double> windowed(n);
    for (size_t i = 0; i < n; ++i)
        windowed[i] = samples[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n));
    double best = 0.0;
    double best_frequency = 0.0;
    for (double f = low; f <= high; f += 0.25) {
        // Goertzel's recurrence for the magnitude at f.
        const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * f / kRate);
        double s1 = 0.0, s2 = 0.0;
        for (const double x : windowed) {
            const double s = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > best) {
            best = power;
            best_frequency = f;
        }
    }
    return best_frequency;
}

// The notes set the pitch: note 69 is 440 Hz at the pitch knob's default,
// each octave doubles it, and the knob transposes (an octave is 1).
TEST(RuzoduruVoice, NotesPlayAtTheirPitch)
{
    struct Case {
        uint8_t note;
        float pitch_knob;
        double hertz;
    };
    for (const Case c : {Case{69, 5.0f, 440.0}, Case{81, 5.0f, 880.0}, Case{69, 4.0f, 220.0}}) {
        LilvHost host(kVoice, kRate, 512);
        host.Control("pitch") = c.pitch_knob;
        host.Activate();
        const auto out = Play(host, {{0, {0x90, c.note, 127}}}, 44100, {512});
        // The sustained half second after the attack and decay.
        const std::vector<float> sustain(out[0].begin() + 22050, out[0].end());
        EXPECT_NEAR(StrongestFrequency(sustain, 100.0, 2000.0), c.hertz, c.hertz * 0.01)
            << "note " << int{c.note} << ", pitch knob " << c.pitch_knob;
    }
}

// Hosts that classify plug-ins offer it as an instrument; its controls are
// ruzoduru's (without the gate the notes play) and the envelope's, prefixed,
// with the output level.
TEST(RuzoduruVoice, DescribedAsAnInstrument)
{
    const Description description;
    ASSERT_NE(description.plugin, nullptr);
    LilvNode* type = lilv_new_uri(description.World(), "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    LilvNode* instrument = lilv_new_uri(description.World(), LV2_CORE__InstrumentPlugin);
    LilvNodes* types = lilv_plugin_get_value(description.plugin, type);
    EXPECT_TRUE(lilv_nodes_contains(types, instrument));
    lilv_nodes_free(types);
    lilv_node_free(type);
    lilv_node_free(instrument);

    LilvHost voice(kVoice);
    LilvHost bare("ruzoduru");
    for (const std::string& symbol : bare.ControlInputs()) EXPECT_EQ(voice.Has(symbol), symbol != "gate") << symbol;
    for (const char* symbol : {"env_a", "env_d", "env_s", "env_r", "level", "midi_in", "out_1", "out_2"})
        EXPECT_TRUE(voice.Has(symbol)) << symbol;
    for (const char* symbol : {"gate_signal", "env_gate", "env_amp", "env_out", "env_a_signal"})
        EXPECT_FALSE(voice.Has(symbol)) << symbol;
    EXPECT_EQ(voice.Control("env_d"), 4.5f) << "the demo voice's decay";
    EXPECT_EQ(voice.Control("filter"), 4.0f) << "the demo voice's filter";
    EXPECT_EQ(voice.Control("level"), 0.15f);
}

// Hostile values on every control and signal, MIDI garbage, runs of every
// length (cut into blocks, empty): no allocation in run; then ordinary
// controls and a note give finite sound again.
TEST(RuzoduruVoice, HostileInputThenRecoveryWithoutAllocation)
{
    constexpr uint32_t kBlock = 256;
    LilvHost host(kVoice, kRate, kBlock);
    std::vector<std::pair<std::string, float>> defaults;
    for (const std::string& symbol : host.ControlInputs()) defaults.emplace_back(symbol, host.Control(symbol));
    host.Activate();
    const auto& values = vorla::reliability::HostileValues();
    for (size_t round = 0; round < values.size(); ++round) {
        for (const std::string& symbol : host.ControlInputs()) host.Control(symbol) = values[round];
        for (const std::string& symbol : host.SignalInputs()) std::fill_n(host.Signal(symbol), 4096, values[round]);
        host.Note(-3, {0x90, static_cast<uint8_t>(round % 128), 100});
        host.Note(7, {0x90, 200, 1});
        host.Note(100, {0x80});
        host.Note(5000, {0x80, static_cast<uint8_t>((round + 5) % 128), 0});
        vorla::test::StartCountingAllocations();
        host.Run(round % 3 == 0 ? 0 : 4096 - static_cast<uint32_t>(round % 7));
        host.Run(kBlock);
        const long allocations = vorla::test::StopCountingAllocations().allocations;
        ASSERT_EQ(allocations, 0) << "allocated in run with input " << values[round];
    }
    for (const auto& [symbol, value] : defaults) host.Control(symbol) = value;
    for (const std::string& symbol : host.SignalInputs()) std::fill_n(host.Signal(symbol), 4096, 0.0f);
    host.Note(0, {0xB0, 123, 0});
    host.Note(10, {0x90, 60, 100});
    for (int n = 0; n < 40; ++n) host.Run(4096);
    for (const char* symbol : {"out_1", "out_2"}) {
        const float* out = host.Output(symbol);
        EXPECT_TRUE(std::all_of(out, out + 4096, [](float v) { return std::isfinite(v); })) << symbol;
        EXPECT_GT(Peak(std::vector<float>(out, out + 4096)), 0.0f) << symbol << " is silent after recovery";
    }
}

}  // namespace
