// Engine: a patch file's patch running block by block for the web page, with
// the channels it mixes, its panel messages, and the changes the page makes
// while it plays.
//
// The patch is read from its text by vorla's own patch reader (the text is
// written to an in-memory file first), so a patch the page runs is a patch
// `vorla render` renders. The engine keeps the text's JSON and updates it with
// every change, so that the page can save the patch as it sounds.
//
// Threading: one engine is used from one thread. Run allocates nothing (the
// buffers are made when the engine is); the other calls may allocate.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "json_reader.h"
#include "message_buffer.h"
#include "note_state.h"
#include "patch_file.h"

namespace vorla::web {

class Engine {
public:
    // Reads and starts the patch of `text` with modules opened for
    // `block_size` frames (0: the file's block size), mixing audio output
    // `output` (when the patch has one). Throws cli::FileError for a bad text
    // (its place: a line and column, or a path in the file), host::HostError
    // or PatchError for a patch that cannot start.
    Engine(const std::string& text, int32_t block_size, int32_t output = 0);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const cli::PatchFile& File() const { return m_file; }
    int32_t BlockSize() const { return m_file.patch->Options().block_size; }
    // The patch as the page shows and saves it: the text's JSON with every
    // change so far.
    const cli::Json& Root() const { return m_root; }
    // The engine as JSON for the page (engine_api.h).
    std::string InfoJson() const;

    // Runs `frames` frames (1 to the block size) and mixes the channels.
    void Run(int32_t frames);
    int32_t ChannelCount() const { return static_cast<int32_t>(m_channels.size()); }
    const float* Channel(int32_t channel) const;
    // An audio pin's samples in the last run, or null.
    const float* PinSamples(int32_t module, int32_t pin) const;

    // Live changes. Each answers false, changing nothing, when the change
    // needs the patch built again (StructureWith then gives the patch to build).
    // An audio input's knob, in tenths (any number; see engine_api.h).
    bool SetValue(int32_t module, int32_t pin, double tenths);
    // A list pin's entry.
    void SetList(int32_t module, int32_t pin, int32_t value);
    // A key of the module's keyboard: velocity 1-127 presses, 0 releases.
    bool Note(int32_t module, int32_t note, int32_t velocity);
    // The patch with input `pin` of `module` set to its knob (for an input
    // that has no setting yet), or with the keyboard's inputs set: what
    // SetValue or Note need built when they answer false.
    cli::Json WithKnob(int32_t module, int32_t pin, double tenths) const;
    cli::Json WithKeyboardInputs(int32_t module) const;

    // The messages of module `module` to its panel in the last run.
    const MessageBuffer& PanelMessages(int32_t module) const;
    // Messages from the page's panel to module `module` (packed); false for a
    // broken packing (the messages before the break are delivered).
    bool PostPanelMessages(int32_t module, const uint8_t* bytes, int32_t size);

    // Checks a module and pin number; throws std::out_of_range.
    void CheckPin(int32_t module, int32_t pin) const;

private:
    // The keyboard of one module: its keys and the inputs they play.
    struct Keyboard {
        lv2::NoteState keys;
        int32_t gate = -1;  // pin numbers, -1 when the module has none
        int32_t pitch = -1;
        int32_t amp = -1;
    };

    // What input `pin` of `module` gets from its knob and the module's keys,
    // as sample values from the current clock on.
    void ApplyInput(int32_t module, int32_t pin, bool retrigger);
    float Knob(int32_t module, int32_t pin) const;
    // Whether the input has a setting the engine can change while it runs.
    bool HasSetting(int32_t module, int32_t pin) const;
    void RecordKnob(int32_t module, int32_t pin, double tenths);

    cli::Json m_root;
    cli::PatchFile m_file;
    int32_t m_output = -1;  // the audio output mixed into the channels, or -1
    std::vector<std::vector<float>> m_channels;
    std::vector<MessageBuffer> m_panel_messages;           // per module
    std::map<std::pair<int32_t, int32_t>, float> m_knobs;  // knob turns (sample values) by module and pin
    std::map<int32_t, Keyboard> m_keyboards;               // by module
};

// Renders `text` for its whole duration in its own blocks and answers audio
// output `output` as WAV bytes, as `vorla render` writes that file.
std::vector<uint8_t> RenderWav(const std::string& text, int32_t output);

}  // namespace vorla::web
