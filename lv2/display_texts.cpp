/*
 * Holds the display texts that describe each module as an LV2 plug-in: per pin a name, a comment
 * and optionally a unit, group, port properties or default; group labels for ruzoduru; and per
 * module the plug-in classes and a description. The three constant arrays are built at compile
 * time, much of their text from the macros above joined with neighbouring string literals, and are
 * reached only through the span accessors and the two lookups at the end. Entries are keyed by
 * module name plus pin name, compared by content, so a pin's key must spell the module's own pin
 * name exactly, case and spaces included (koptra's "Signal A" and "Signal B" match its pin table).
 * Every pin's group symbol appears in kGroups, and every module with pins here has a plug-in entry
 * in kPlugins.
 */
#include "display_texts.h"

#include <algorithm>
#include <array>

namespace vorla::lv2 {

namespace {

// The envelopes' time knobs: the knob is the exponent of the time, so one step
// doubles it (2^knob / 101.6 seconds).
#define VORLA_LV2_TIME_STEPS "each step of 1 doubles it: 0 is about 10 ms, 6.6 about 1 s, 10 about 10 s."
// Pitch knobs on the modules' common scale.
#define VORLA_LV2_OCTAVES "in octaves: 5 is 440 Hz, each step of 1 an octave."
// The envelopes' amplitude: played from MIDI, the loudest note (velocity 127)
// peaks at the knob's value / 10, so the plug-in's default stays below full scale.
#define VORLA_LV2_AMP_TEXT                                                                                          \
    "Output scale: the envelope's peak is Amplitude / 10, and a MIDI note's velocity scales it by velocity / 127. " \
    "The plug-in starts at 9, so the loudest note peaks at 0.9 (about -0.9 dBFS); the module's own default is 10."

// The envelopes' gate and sustain.
#define VORLA_LV2_GATE_TEXT \
    "A rise above 0 starts the attack, a fall to 0 or below the release. A held MIDI key adds 1."
// These text macros expand to plain string literals, not constants, so they can sit beside other
// literals and join into one string at compile time, as in "Attack time; " VORLA_LV2_TIME_STEPS.
// Ovenda and morvet share the gate, sustain, time and amplitude macros, so their texts stay word
// for word the same. Changing a macro changes every entry that uses it.
#define VORLA_LV2_SUSTAIN_TEXT \
    "Sustain level while the gate stays high: 0 is silence, 10 the peak (held to that range)."

// ruzoduru's four quartets read the contour tables alike.
#define VORLA_LV2_QUARTET(prefix, group_symbol, what, human)                                                 \
    PinText{.module = "ruzoduru",                                                                            \
            .pin = prefix " index",                                                                          \
            .name = human " offset",                                                                         \
            .group = group_symbol,                                                                           \
            .comment = "Where the " what " walk starts on the contour table (10 is once round the table)."}, \
        PinText{.module = "ruzoduru",                                                                        \
                .pin = prefix " scale",                                                                      \
                .name = human " stretch",                                                                    \
                .group = group_symbol,                                                                       \
                .comment = "How far the " what                                                               \
                           " walk goes along the table per unit of its coordinate (with "                    \
                           "the square of the value)."},                                                     \
        PinText                                                                                              \
    {                                                                                                        \
        .module = "ruzoduru", .pin = prefix " log", .name = human " curve", .group = group_symbol,           \
        .comment = "The power the " what " walk's coordinate is raised to: 0.6 at 0, 0.08 more per step."    \
    }

// Named for the ruzoduru entries written directly below. VORLA_LV2_QUARTET spells "ruzoduru" out
// itself, and that still matches, because the lookups compare text, not pointers.
constexpr const char* kRuzoduru = "ruzoduru";

// Class template argument deduction takes the element type and count from the initializers, so
// adding an entry needs no count. Designated initializers must follow the member order PinText
// declares, which is why .unit, .group, .properties and .lv2_default always come before .comment;
// members left out get their defaults. Each VORLA_LV2_QUARTET use expands to three entries (index,
// scale and log), so the four quartets give twelve. The texts agree with the scales they describe:
// a time knob of 6.6 gives 2^6.6 / 101.6, about 0.955 s; a pitch of 5 plus MIDI note 81 adds (81 -
// 69) / 12 = 1 octave, so 880 Hz; vimbel's -5 is 440 / 2^10, about 0.43 Hz.
const std::array kPins = {
    // ovenda: exponential envelope.
    PinText{.module = "ovenda", .pin = "gate", .name = "Gate", .comment = VORLA_LV2_GATE_TEXT},
    PinText{.module = "ovenda", .pin = "a", .name = "Attack", .comment = "Attack time; " VORLA_LV2_TIME_STEPS},
    PinText{.module = "ovenda",
            .pin = "d",
            .name = "Decay",
            .comment = "Decay time from the peak towards the sustain level; " VORLA_LV2_TIME_STEPS},
    PinText{.module = "ovenda", .pin = "s", .name = "Sustain", .comment = VORLA_LV2_SUSTAIN_TEXT},
    PinText{.module = "ovenda",
            .pin = "r",
            .name = "Release",
            .comment = "Release time after the gate falls; " VORLA_LV2_TIME_STEPS},
    PinText{.module = "ovenda", .pin = "amp", .name = "Amplitude", .lv2_default = 9.0f, .comment = VORLA_LV2_AMP_TEXT},
    PinText{.module = "ovenda",
            .pin = "out",
            .name = "Envelope",
            .comment = "The envelope: 0 at rest, the exponential segments in between, the peak at Amplitude / 10."},

    // morvet: four-mode envelope.
    PinText{.module = "morvet", .pin = "gate", .name = "Gate", .comment = VORLA_LV2_GATE_TEXT},
    PinText{.module = "morvet",
            .pin = "a",
            .name = "Attack",
            .comment = "Attack time (a whole rise from 0 to the peak); " VORLA_LV2_TIME_STEPS},
    PinText{.module = "morvet",
            .pin = "d",
            .name = "Decay",
            .comment = "Decay speed, as the time a whole fall from the peak to 0 would take; " VORLA_LV2_TIME_STEPS},
    PinText{.module = "morvet", .pin = "s", .name = "Sustain", .comment = VORLA_LV2_SUSTAIN_TEXT},
    PinText{.module = "morvet",
            .pin = "r",
            .name = "Release",
            .comment = "Release speed, as the time a whole fall from the peak to 0 would take; " VORLA_LV2_TIME_STEPS},
    PinText{.module = "morvet", .pin = "amp", .name = "Amplitude", .lv2_default = 9.0f, .comment = VORLA_LV2_AMP_TEXT},
    PinText{.module = "morvet",
            .pin = "curve a",
            .name = "Attack curve",
            .comment = "Bends the attack: 0 is a straight line, positive values rise fast and level off at the top, "
                       "negative values start slowly (-10 to 10)."},
    PinText{.module = "morvet",
            .pin = "curve d",
            .name = "Decay curve",
            .comment = "Bends the decay and the release: 0 is a straight line, positive values hold the level up and "
                       "fall fast at the end, negative values drop fast and tail off (-10 to 10)."},
    PinText{.module = "morvet",
            .pin = "mode",
            .name = "Mode",
            .comment = "How a retriggered attack rises from the current level: in modes 0 and 1 at the attack's rate "
                       "(the peak comes sooner), in 2 and 3 over the attack's whole time. Modes 1 and 3 sleep at "
                       "rest; 0 and 2 never sleep (for gates at audio rate)."},
    PinText{.module = "morvet",
            .pin = "out",
            .name = "Envelope",
            .comment = "The envelope: 0 at rest, the curved segments in between, the peak at Amplitude / 10."},

    // ruzoduru: spectral voice.
    PinText{.module = kRuzoduru,
            .pin = "gate",
            .name = "Gate",
            .comment = "A rise above 0 restarts the partials' phases and starts a new frame at once; the voice sounds "
                       "whether the gate is high or low. A held MIDI key adds 1."},
    PinText{.module = kRuzoduru,
            .pin = "pitch",
            .name = "Pitch",
            .unit = "units:oct",
            .comment = "The fundamental " VORLA_LV2_OCTAVES " A MIDI note adds (note - 69) / 12, so at 5 note 69 "
                       "plays 440 Hz."},
    VORLA_LV2_QUARTET("m", "magnitude", "magnitude", "Magnitude"),
    PinText{.module = kRuzoduru,
            .pin = "m amt",
            .name = "Magnitude depth",
            .group = "magnitude",
            .comment = "How strongly the contour shapes the partials' magnitudes; at 0 or below partial n has 1/n."},
    VORLA_LV2_QUARTET("ph", "phase", "phase", "Phase"),
    PinText{.module = kRuzoduru,
            .pin = "ph amt",
            .name = "Phase depth",
            .group = "phase",
            .comment = "How far the partials' start phases spread and the unison voices drift apart; it also seeds "
                       "the drift at a gate."},
    VORLA_LV2_QUARTET("f", "frequency", "frequency", "Frequency"),
    PinText{.module = kRuzoduru,
            .pin = "f amt",
            .name = "Frequency depth",
            .group = "frequency",
            .comment = "How far the partials move off the harmonic series; at 0 they are exact multiples of the "
                       "fundamental."},
    VORLA_LV2_QUARTET("c", "bin_gain", "bin gain", "Bin gain"),
    PinText{.module = kRuzoduru,
            .pin = "c amt",
            .name = "Bin gain depth",
            .group = "bin_gain",
            .comment = "How strongly the contour shapes a gain per transform bin, fixed in frequency while the pitch "
                       "moves; at 0 every bin passes at full gain."},
    PinText{.module = kRuzoduru,
            .pin = "ph rate",
            .name = "Drift rate",
            .group = "phase",
            .comment = "How fast the unison voices' phases wander; each step of 1 doubles it."},
    PinText{.module = kRuzoduru,
            .pin = "f",
            .name = "Cutoff",
            .unit = "units:oct",
            .group = "output_filter",
            .comment = "The output filters' cutoff " VORLA_LV2_OCTAVES},
    PinText{.module = kRuzoduru,
            .pin = "q",
            .name = "Resonance",
            .group = "output_filter",
            .comment = "The output filters' resonance, 0 to 10 (more counts as 10)."},
    PinText{.module = kRuzoduru,
            .pin = "filter",
            .name = "Filter type",
            .group = "output_filter",
            .comment = "One of 17 settings of both output filters: 0, 6, 9, 12 and 14 are a state-variable low-pass, "
                       "band-pass, high-pass, notch and low minus high; 1 to 4 ladder low-passes after one to four "
                       "stages, 5 a driven ladder, 7, 8, 10, 11, 13 and 15 other ladder taps; 16 passes the signal "
                       "through."},
    PinText{.module = kRuzoduru,
            .pin = "window",
            .name = "Frame size",
            .properties = "pprops:causesArtifacts",
            .comment = "The transform's frame is 2 to this power samples (7 is 128, 12 is 4096). A change is heard "
                       "from the next hop; frames already made are read the new way until they are replaced."},
    PinText{.module = kRuzoduru,
            .pin = "overlap",
            .name = "Overlap",
            .properties = "pprops:causesArtifacts",
            .comment = "Frames per frame length: a new frame every frame size / overlap samples. A change is heard "
                       "from the next hop; frames already made are read the new way until they are replaced."},
    PinText{.module = kRuzoduru, .pin = "partials", .name = "Partials", .comment = "How many partials are built."},
    PinText{.module = kRuzoduru,
            .pin = "keep f0",
            .name = "Keep fundamental",
            .comment = "1 holds the first partial on the fundamental whatever the frequency quartet does."},
    PinText{.module = kRuzoduru,
            .pin = "series",
            .name = "Series",
            .comment = "Partial step: 1 sounds every multiple of the fundamental, 2 only the odd ones (1, 3, 5, ...)."},
    PinText{.module = kRuzoduru,
            .pin = "voices",
            .name = "Unison voices",
            .comment = "Voices per partial, drifting apart in phase (Phase depth, Drift rate)."},
    PinText{.module = kRuzoduru,
            .pin = "out 1",
            .name = "Out 1 (real)",
            .comment = "The real part of the partials' sum through filter 1."},
    PinText{.module = kRuzoduru,
            .pin = "out 2",
            .name = "Out 2 (imaginary)",
            .comment = "The imaginary part (the same partials a quarter cycle apart) through filter 2."},

    // vimbel: low-frequency oscillator.
    PinText{
        .module = "vimbel", .pin = "sync", .name = "Sync", .comment = "A rise above 0 restarts the cycle at Phase."},
    PinText{.module = "vimbel",
            .pin = "rate",
            .name = "Rate",
            .unit = "units:oct",
            .comment = "The rate " VORLA_LV2_OCTAVES " The default -5 is 0.43 Hz, -12 one cycle in about 5 minutes, 3 "
                       "is 110 Hz."},
    PinText{.module = "vimbel",
            .pin = "phase",
            .name = "Phase",
            .comment = "Where a sync restarts the cycle (10 is a whole cycle); the random contours take it as their "
                       "seed."},
    PinText{.module = "vimbel",
            .pin = "mod",
            .name = "Shape",
            .comment = "Bends the contour, in a way of each contour's own (0 to 10; held to that range)."},
    PinText{.module = "vimbel",
            .pin = "amt",
            .name = "Amount",
            .comment = "Output scale: at 10 the contour comes out as it is."},
    PinText{.module = "vimbel",
            .pin = "contour",
            .name = "Contour",
            .comment = "One of 38 contours, or off (36): skewed and rounded triangles, curved ramps, bursts, pulses, "
                       "staircases, random steps and glides, chaotic and interpolated random shapes."},
    PinText{.module = "vimbel",
            .pin = "out",
            .name = "Output",
            .comment = "The contour times Amount / 10; it moves all the time, also at rest."},

    // durvane: time to pitch.
    PinText{.module = "durvane",
            .pin = "Time",
            .name = "Time",
            .comment = "The period to convert, in seconds or milliseconds as Time mode says (1 is one second or one "
                       "millisecond)."},
    PinText{.module = "durvane",
            .pin = "OSC PITCH",
            .name = "Oscillator pitch",
            .comment = "One cycle per period, as a pitch for the other modules: octaves / 10 (0.5 is 440 Hz) in "
                       "Pitch mode Oct, the frequency / 10 in kHz or Hz in the others."},
    PinText{.module = "durvane",
            .pin = "Pitch Mode",
            .name = "Pitch mode",
            .comment = "The output's scale: octaves (Oct), kilohertz (Khz) or hertz (Hz)."},
    PinText{.module = "durvane",
            .pin = "Time Mode",
            .name = "Time mode",
            .comment = "The unit of Time: seconds or milliseconds."},

    // koptra: XY oscilloscope.
    PinText{.module = "koptra",
            .pin = "Signal A",
            .name = "Signal A (vertical)",
            .comment = "Plotted upwards on the scope's screen."},
    PinText{.module = "koptra",
            .pin = "Signal B",
            .name = "Signal B (horizontal)",
            .comment = "Plotted to the left on the scope's screen."},
};

// Labels for the group symbols used in the ruzoduru pin entries above: magnitude, phase,
// frequency, bin_gain and output_filter. A pin's .group must equal one of these symbols for its
// group to have a name. No lookup by symbol is defined here; the whole list is reached only
// through GroupTexts.
const std::array kGroups = {
    GroupText{.module = kRuzoduru, .symbol = "magnitude", .name = "Magnitude"},
    GroupText{.module = kRuzoduru, .symbol = "phase", .name = "Phase and drift"},
    GroupText{.module = kRuzoduru, .symbol = "frequency", .name = "Frequency"},
    GroupText{.module = kRuzoduru, .symbol = "bin_gain", .name = "Bin gain"},
    GroupText{.module = kRuzoduru, .symbol = "output_filter", .name = "Output filter"},
};

// One entry per module, found by FindPluginText through the module name alone. Classes is a single
// string that can hold more than one class, though each entry here names one. The descriptions
// should be kept in line with the pin comments: the counts they give, such as 38 contours and up
// to 1024 partials, also appear in the vimbel pin texts and the ruzoduru description.
const std::array kPlugins = {
    // The envelopes play from MIDI notes, so they are instruments: hosts offer
    // only instruments for MIDI tracks, and a DAW with strict I/O drops the
    // output of anything else there. Not also lv2:EnvelopePlugin: hosts show
    // one class, the first in URI order, and would show that one (a dynamics
    // class, "applies an envelope to its input") and not offer them.
    PluginText{.module = "ovenda",
               .classes = "lv2:InstrumentPlugin",
               .description = "Exponential attack-decay-sustain-release envelope, played by a gate or MIDI notes: its "
                              "output is the envelope, a control signal from 0 to the peak."},
    PluginText{.module = "morvet",
               .classes = "lv2:InstrumentPlugin",
               .description = "Attack-decay-sustain-release envelope with straight segments that two curves bend and "
                              "four retrigger modes, played by a gate or MIDI notes: its output is the envelope."},
    PluginText{.module = kRuzoduru,
               .classes = "lv2:InstrumentPlugin",
               .description = "Monophonic spectral voice of up to 1024 partials shaped by four contour quartets, with "
                              "unison voices and two filtered outputs. It has no envelope: it sounds with no note "
                              "held."},
    PluginText{.module = "vimbel",
               .classes = "lv2:OscillatorPlugin",
               .description = "Low-frequency oscillator with 38 contours and off: triangles, ramps, bursts, pulses, "
                              "staircases, random steps and glides, chaotic and interpolated random shapes."},
    PluginText{.module = "durvane",
               .classes = "lv2:ConverterPlugin",
               .description = "Converts a time, in seconds or milliseconds, into the pitch of one cycle per period: "
                              "octaves, kilohertz or hertz."},
    PluginText{.module = "koptra",
               .classes = "lv2:AnalyserPlugin",
               .description = "XY oscilloscope: plots Signal A upwards against Signal B as a fading trail on its "
                              "screen."},
};

}  // namespace

// The arrays have static storage, so the spans handed out stay valid for the whole run of the
// program. A const std::array converts to std::span of const elements without a copy.
std::span<const PinText> PinTexts() { return kPins; }
// Same as PinTexts: a read-only view over the static group list, never a copy of it.
std::span<const GroupText> GroupTexts() { return kGroups; }
// Same again for the plug-in texts; callers walk every module's entry through this span.
std::span<const PluginText> PluginTexts() { return kPlugins; }

// Scans all pin entries in order and returns null when the module has no entry for that pin, so
// every caller must allow for a pin with no texts. It does nothing on an empty name except fail to
// match.
const PinText* FindPinText(const std::string& module, const std::string& pin)
{
    // Both the module and the pin must match; if a pair were entered twice, the first entry in
    // kPins would win. Comparing a std::string with a const char* compares the characters, so the
    // entries' literals need not be the same pointers as the caller's strings.
    const auto found =
        std::find_if(kPins.begin(), kPins.end(), [&](const PinText& t) { return module == t.module && pin == t.pin; });
    // Dereferencing the iterator and taking its address yields a pointer into the static array,
    // which stays valid after the call returns.
    return found != kPins.end() ? &*found : nullptr;
}

// Looks up by module name alone and returns null for a module without a plug-in entry. The search
// is linear, which is enough for six entries.
const PluginText* FindPluginText(const std::string& module)
{
    // Compares the characters of the name, as FindPinText does; if a module were entered twice,
    // the first match would be returned.
    const auto found =
        std::find_if(kPlugins.begin(), kPlugins.end(), [&](const PluginText& t) { return module == t.module; });
    // Returns a pointer into the static kPlugins array, or null when the search ran to the end.
    return found != kPlugins.end() ? &*found : nullptr;
}

}  // namespace vorla::lv2
