// The engine of the web page: the six modules, the substitute host and the
// patch reader compiled to WebAssembly, driven from JavaScript through these
// C functions (exported from vorla_engine.wasm; the JavaScript names carry a
// leading underscore, e.g. Module._vorla_web_modules()).
//
// Texts go in as NUL-terminated UTF-8 in the module's memory and come back as
// pointers to NUL-terminated UTF-8 owned by the engine, valid until the next
// call that answers a text. Sample pointers are into the module's memory (a
// Float32Array view over HEAPF32 at pointer / 4), valid until the engine is
// closed or its structure changes (a call that says "rebuilds").
//
// Errors: calls that can fail answer VORLA_WEB_OK (0) or a negative
// VORLA_WEB_ERR_… code, or 0 in place of an id or pointer; vorla_web_error()
// then gives the text (a bad patch text names its line and column, as
// `vorla render` does). A failed call changes nothing. No C++ exception
// crosses this interface.
//
// Values: inputs are set in tenths, as in patch files (10 is a sample value of
// 1.0). A value that is not a finite number is passed on to the module as the
// sample value it converts to (NaN stays NaN, infinities stay infinite): the
// modules handle such samples on their inputs as they do in any host.
//
// Threading: the WebAssembly instance has one thread. Every function is called
// from the thread that owns the instance (the AudioWorklet's for a live
// engine, the page's for panels and downloads); none is reentrant.
// vorla_web_engine_run allocates nothing and takes no lock; the other calls
// may allocate and are made between runs.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VORLA_WEB_OK = 0,
    VORLA_WEB_ERR_BAD_PATCH = -1,  // the patch text is not a valid patch
    VORLA_WEB_ERR_NO_ENGINE = -2,  // no engine (or panel) with that id
    VORLA_WEB_ERR_ARGUMENT = -3,   // a module, pin, channel or frame count out of range
    VORLA_WEB_ERR_RUN = -4,        // a failure while running; the engine must be opened again
    VORLA_WEB_ERR_NO_MEMORY = -5   // memory ran out
};

// Text of the last failure ("" when the last call that can fail succeeded).
const char* vorla_web_error(void);

// ---- The modules ---------------------------------------------------------
// Every module of the build as JSON:
//   [{"name": "ovenda", "about": "...", "panel": false | {"width": w, "height": h},
//     "pins": [{"index": 0, "name": "gate", "direction": "input"|"output",
//               "type": "audio"|"list"|"flag"|"value", "default": 0 (tenths for audio, entry value for lists),
//               "min": -10, "max": 10 (tenths; absent when the pin gives none),
//               "entries": [{"text": "Oct", "value": 0}, ...] (lists only)}, ...]}, ...]
const char* vorla_web_modules(void);

// ---- Engines: a patch running block by block ----------------------------
// Makes an engine from the text of a patch file (the `vorla render` format)
// and starts it; the modules are opened for `block_size` frames (1 to 4096;
// 0 takes the file's block size). Answers the engine's id (1 or more), or 0.
int32_t vorla_web_engine_open(const char* patch_text, int32_t block_size);
// Closes the modules and frees the engine.
void vorla_web_engine_close(int32_t engine);
// The engine as JSON: {"sample_rate": 44100, "block_size": 128, "duration": 3.0,
//   "total_frames": 132300, "modules": [{"name": "env", "library": "ovenda", "panel": true|false}],
//   "channels": ["env.out", ...] (the first audio output's channels, as rendered)}
const char* vorla_web_engine_info(int32_t engine);
// The engine's patch as patch-file text, with every change made so far and
// the block size it runs in (the file the page saves; `vorla render` renders
// it to the samples the engine gives).
const char* vorla_web_engine_patch(int32_t engine);

// Runs `frames` frames (1 to the block size) through every module; then the
// channels and pin samples below hold them. VORLA_WEB_OK, or an error code.
int32_t vorla_web_engine_run(int32_t engine, int32_t frames);
// The number of channels of the first audio output (0 when it has none), and
// a channel's samples of the last run, mixed as `vorla render` mixes them
// (signal x gain [x times]).
int32_t vorla_web_engine_channel_count(int32_t engine);
const float* vorla_web_engine_channel(int32_t engine, int32_t channel);
// The samples of any audio pin in the last run (an output as written, an
// input as the module read it), for traces; 0 for a pin without samples.
const float* vorla_web_engine_pin_samples(int32_t engine, int32_t module, int32_t pin);

// ---- Live changes ---------------------------------------------------------
// An input's value from the next run on, in tenths (the knob): the module is
// told of the change as of a stepped input (EV_PIN_STATUS, changed once).
int32_t vorla_web_engine_set_value(int32_t engine, int32_t module, int32_t pin, double tenths);
// A list pin's entry (its value) from the next run on.
int32_t vorla_web_engine_set_list(int32_t engine, int32_t module, int32_t pin, int32_t value);
// Structure: each of these rebuilds the engine from its patch with the change
// (modules start again from their opening state; the clock restarts at 0).
// `from` and `to` are "module.pin" as in patch files.
int32_t vorla_web_engine_connect(int32_t engine, const char* from, const char* to, double gain);
int32_t vorla_web_engine_disconnect(int32_t engine, const char* from, const char* to);
// Adds a module of library `library` (a module name) called `name`; removes a
// module with its wires, settings and outputs.
int32_t vorla_web_engine_add_module(int32_t engine, const char* name, const char* library);
int32_t vorla_web_engine_remove_module(int32_t engine, const char* name);
// A key of the keyboard for module `module` (one with a "gate" input):
// velocity 1 to 127 presses `note`, 0 releases it. The last-note rule and
// mapping of the LV2 plug-ins: while a key is held the gate input gets 1
// added (a key pressed while another is held drops the gate for one sample),
// a "pitch" input gets (note - 69) / 120 added (note 69 plays 440 Hz at the
// pitch default), an "amp" input is scaled by velocity / 127. From the next run on.
int32_t vorla_web_engine_note(int32_t engine, int32_t module, int32_t note, int32_t velocity);

// ---- Panels -----------------------------------------------------------------
// The messages module `module` sent to its panel during the last run, packed
// as records of [int32 tag][int32 length][length bytes, padded to 4]; the
// size in bytes (0: none) and the bytes.
int32_t vorla_web_engine_panel_size(int32_t engine, int32_t module);
const uint8_t* vorla_web_engine_panel_bytes(int32_t engine, int32_t module);
// Hands the module messages from its panel (packed as above); delivered
// before the next run.
int32_t vorla_web_engine_panel_post(int32_t engine, int32_t module, const uint8_t* bytes, int32_t size);

// A panel object of module `library` with a pixel canvas of width x height
// (0, 0: the size the panel asks for). Answers its id (1 or more), or 0.
int32_t vorla_web_panel_open(const char* library, int32_t width, int32_t height);
void vorla_web_panel_close(int32_t panel);
// Hands the panel its module's messages (packed as above).
int32_t vorla_web_panel_deliver(int32_t panel, const uint8_t* bytes, int32_t size);
// Paints the panel when it asked for a repaint (clearing to black first when
// `erase`); answers 1 when it painted, 0 when not, or an error code.
int32_t vorla_web_panel_paint(int32_t panel, int32_t erase);
// The canvas: width, height, and width x height x 4 bytes of RGBA.
int32_t vorla_web_panel_width(int32_t panel);
int32_t vorla_web_panel_height(int32_t panel);
const uint8_t* vorla_web_panel_pixels(int32_t panel);
// The messages the panel sent to its module since they were last taken
// (packed as above): _size takes them and answers their size, then _messages
// gives their bytes (valid until the next _size call).
int32_t vorla_web_panel_messages_size(int32_t panel);
const uint8_t* vorla_web_panel_messages(int32_t panel);

// ---- Whole renders -----------------------------------------------------------
// Renders a patch text for its whole duration with its own block size and
// writes audio output `output` (0 for the first) as WAV bytes, exactly as
// `vorla render` writes that file (samples, format and rate). Answers the size
// in bytes (0 on failure); vorla_web_wav_bytes() gives the bytes.
int32_t vorla_web_render_wav(const char* patch_text, int32_t output);
const uint8_t* vorla_web_wav_bytes(void);

#ifdef __cplusplus
}
#endif
