// Patch files: the JSON form of a patch (docs/patch-format.md), read into a
// host::Patch with the outputs the file asks for. The reading is in pieces:
// patch_file.cpp (settings, modules, inputs, wires), automation.cpp (values
// over time), patch_outputs.cpp (audio, plots, panels), json_reader.cpp (checked
// JSON values) and library_lookup.cpp (module libraries by name).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_error.h"
#include "library_lookup.h"
#include "patch.h"

namespace vorla::cli {

// A pin of a patch module, named "module.pin" in the file.
struct SignalRef {
    host::PinRef pin;
    std::string text;
};

enum class SampleFormat { kFloat, kPcm16, kPcm24 };

struct AudioChannel {
    SignalRef signal;
    float gain = 1.0f;
    bool has_times = false;  // multiplied sample by sample by another signal
    SignalRef times;
};

struct AudioOutput {
    std::string file;
    SampleFormat format = SampleFormat::kFloat;
    std::vector<AudioChannel> channels;
};

struct PlotOutput {
    std::string file;
    std::vector<SignalRef> signals;
    double from = 0.0;  // seconds
    double to = -1.0;   // seconds; negative: the end of the render
    int32_t width = 1200;
    int32_t lane_height = 160;
    std::string title;
};

struct PanelOutput {
    int32_t module = -1;
    std::string file;       // the last paint, as a PNG (may be empty)
    std::string animation;  // every paint, as an animated GIF (may be empty)
    int32_t width = 100;
    int32_t height = 100;
    double rate = 25.0;  // paints per second of the render
    int32_t scale = 1;   // pixels of the picture per pixel of the panel
    bool erase = true;   // clear the drawing area before each paint
};

// What the file sets an input to, as written there (the patch itself holds
// only the resulting samples): a constant, timed automation or a list entry.
struct InputSetting {
    enum class Kind {
        kConstant,    // a number, in tenths
        kAutomation,  // a float input's "step", "ramp", "points" or "gate"
        kList,        // a list pin's entry, from the start
        kListSteps    // a list pin's {"step": ...}
    };
    host::PinRef pin;
    Kind kind = Kind::kConstant;
    double tenths = 0.0;  // kConstant: the number as the file gives it
    int16_t entry = 0;    // kList: the entry's value
};

struct PatchFile {
    std::string path;
    std::string name;         // the file name without folder and extension
    std::string title;        // the patch's name for people ("title"), or empty
    std::string description;  // free text ("description"), or empty
    double duration = 0.0;
    int64_t total_samples = 0;
    std::unique_ptr<host::Patch> patch;
    std::vector<AudioOutput> audio;
    std::vector<PlotOutput> plots;
    std::vector<PanelOutput> panels;
    std::vector<InputSetting> settings;  // every input the file sets, in file order
    int32_t wire_count = 0;

    // Resolves "module.pin" against the loaded patch; `place` names where the
    // text came from for the error.
    SignalRef Signal(const std::string& text, const std::string& place) const;
};

// Reads and checks a patch file and builds its patch (not started yet). Throws
// FileError for everything wrong with the file.
PatchFile LoadPatchFile(const std::string& path, const LoadOptions& options);

}  // namespace vorla::cli
