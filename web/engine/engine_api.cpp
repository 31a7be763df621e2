// The C interface of the WebAssembly engine (engine_api.h): ids for engines
// and panels, the last error's text, and the boundary no exception crosses.
#include "engine_api.h"

#include <emscripten/emscripten.h>

#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "engine.h"
#include "file_error.h"
#include "module_catalog.h"
#include "panel_engine.h"

namespace {

using vorla::web::Engine;
using vorla::web::PanelEngine;

// An engine with what the interface keeps for it.
struct EngineSlot {
    // The engine this slot owns; Rebuild swaps in a new one and keeps the same slot, so a pointer
    // to the slot taken before a rebuild still holds the current engine afterwards.
    std::unique_ptr<Engine> engine;
    bool failed = false;  // a run failed: only closing is left
    // The block size as asked for at opening (0 means the file's own), kept so that every rebuild
    // opens its modules the same way the first engine did.
    int32_t block_size = 0;
};

// Engines and panels are both keyed by ids from the one counter in NewId, so an engine and a panel
// never get the same id until the counter wraps.
std::map<int32_t, EngineSlot> g_engines;
std::map<int32_t, std::unique_ptr<PanelEngine>> g_panels;
int32_t g_next_id = 1;
// Cleared at the start of every Guarded call, so it reads empty after a call that succeeded.
std::string g_error;  // the last failure's text
// Keeps the last text answered, so the pointer handed to JavaScript still points at live memory
// after the call returns; the next Answer replaces it.
std::string g_text;   // the last text answered
// Bytes of the last whole render, kept until the next render so that vorla_web_wav_bytes can hand
// out a pointer to them.
std::vector<uint8_t> g_wav;

// Ids count up from 1 and go back to 1 after INT32_MAX, so an id is never 0 or negative. That lets
// callers use 0 for failure and negative numbers for error codes.
int32_t NewId()
{
    const int32_t id = g_next_id;
    g_next_id = g_next_id == INT32_MAX ? 1 : g_next_id + 1;
    return id;
}

const char* Answer(std::string text)
{
    g_text = std::move(text);
    return g_text.c_str();
}

EngineSlot* FindEngine(int32_t engine)
{
    const auto found = g_engines.find(engine);
    return found != g_engines.end() ? &found->second : nullptr;
}

PanelEngine* FindPanel(int32_t panel)
{
    const auto found = g_panels.find(panel);
    return found != g_panels.end() ? found->second.get() : nullptr;
}

// Runs `body` and turns what it throws into an error code and text. `failure`
// is the code for an exception that is neither of the argument nor memory kind.
template <class Body>
int32_t Guarded(int32_t failure, Body body)
{
    // The catch order matters: bad_alloc and out_of_range derive from std::exception, so they must
    // be caught before the general case or they would get the `failure` code.
    try {
        g_error.clear();
        // The body's own result passes through unchanged, which lets the open calls return a
        // positive id in the same channel as a negative error code.
        return body();
    } catch (const std::bad_alloc&) {
        g_error = "out of memory";
        return VORLA_WEB_ERR_NO_MEMORY;
    } catch (const std::out_of_range& error) {
        g_error = error.what();
        return VORLA_WEB_ERR_ARGUMENT;
    } catch (const std::exception& error) {
        g_error = error.what();
        return failure;
    } catch (...) {
        g_error = "unknown failure";
        return failure;
    }
}

// Runs a structural change: the patch `change` gives (from the engine) is
// built into a new engine, which replaces the old one only when it starts.
template <class Change>
int32_t Rebuild(int32_t engine, Change change)
{
    // A patch that fails to build or start gives VORLA_WEB_ERR_BAD_PATCH. The old engine is still
    // in its slot untouched, because the swap below only happens once the constructor has
    // returned.
    return Guarded(VORLA_WEB_ERR_BAD_PATCH, [&] {
        EngineSlot* slot = FindEngine(engine);
        // Ids are checked inside the guard so that a missing engine comes back as an argument
        // error with its text set.
        if (slot == nullptr) throw std::out_of_range("no engine " + std::to_string(engine));
        // The change works on a copy of the engine's JSON. If it throws, for example when there is
        // no such wire, nothing has been built and the running engine stays as it was.
        const vorla::cli::Json root = change(*slot->engine);
        // The new engine reads the JSON as two-space-indented text, the same form
        // vorla_web_engine_patch returns, so a bad patch names a line and column in that text.
        auto rebuilt = std::make_unique<Engine>(root.dump(2), slot->block_size);
        slot->engine = std::move(rebuilt);
        // The new engine has not failed a run, so a slot that a failed run had blocked can run
        // again after any successful rebuild.
        slot->failed = false;
        return int32_t{VORLA_WEB_OK};
    });
}

// The index in "modules" of the module called `name`, or -1.
int32_t ModuleIndex(const vorla::cli::Json& root, const std::string& name)
{
    // Gives the position in "modules" of the first entry whose "name" matches; an entry with no
    // name counts as "" and matches only an empty name.
    const vorla::cli::Json& modules = root.at("modules");
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i].value("name", std::string()) == name) return static_cast<int32_t>(i);
    return -1;
}

// The module name of "module.pin".
std::string ModuleOf(const std::string& signal) { return signal.substr(0, signal.find('.')); }

// Whether wire entry `wire` (["from", "to"] or {"from", "to", "gain"}) joins `from` and `to`.
bool WireIs(const vorla::cli::Json& wire, const std::string& from, const std::string& to)
{
    // The array form counts only its first two items, so an entry like ["a.out", "b.in", 0.5]
    // still matches on its ends.
    if (wire.is_array()) return wire.size() >= 2 && wire[0] == from && wire[1] == to;
    return wire.is_object() && wire.value("from", std::string()) == from && wire.value("to", std::string()) == to;
}

// Whether `value` (an output's channel, plot signal, ...) mentions module `name`.
bool Mentions(const vorla::cli::Json& value, const std::string& name)
{
    // A string matches either the bare module name or "name.pin". For example, "env.out" mentions
    // "env", but "envelope.out" does not, because the part before the dot must be equal to the
    // name. Arrays and objects are searched item by item at any depth.
    if (value.is_string()) return value.get<std::string>() == name || ModuleOf(value.get<std::string>()) == name;
    if (value.is_array() || value.is_object()) {
        for (const auto& item : value) {
            if (Mentions(item, name)) return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* vorla_web_error(void) { return g_error.c_str(); }

EMSCRIPTEN_KEEPALIVE const char* vorla_web_modules(void)
{
    std::string json;
    const int32_t status = Guarded(VORLA_WEB_ERR_RUN, [&] {
        json = vorla::web::ModulesJson();
        return int32_t{VORLA_WEB_OK};
    });
    // On failure this returns null instead of the text, and vorla_web_error gives the reason.
    return status == VORLA_WEB_OK ? Answer(std::move(json)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_open(const char* patch_text, int32_t block_size)
{
    const int32_t status = Guarded(VORLA_WEB_ERR_BAD_PATCH, [&] {
        if (patch_text == nullptr) throw std::out_of_range("no patch text");
        // A block size of 0 is accepted; it means the file's own block size.
        if (block_size < 0 || block_size > 4096) throw std::out_of_range("block size out of range");
        auto engine = std::make_unique<Engine>(patch_text, block_size);
        const int32_t id = NewId();
        // The id is taken only after the engine has been built, so a patch that fails to open does
        // not use up an id.
        g_engines[id] = EngineSlot{std::move(engine), false, block_size};
        return id;
    });
    // Error codes are negative, so they collapse to 0 here; ids are always 1 or more.
    return status > 0 ? status : 0;
}

EMSCRIPTEN_KEEPALIVE void vorla_web_engine_close(int32_t engine)
{
    // Erasing an id that is not there does nothing. The guard keeps anything thrown while the
    // engine is torn down from crossing into JavaScript.
    Guarded(VORLA_WEB_ERR_RUN, [&] {
        g_engines.erase(engine);
        return int32_t{VORLA_WEB_OK};
    });
}

EMSCRIPTEN_KEEPALIVE const char* vorla_web_engine_info(int32_t engine)
{
    const EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return nullptr;
    std::string json;
    const int32_t status = Guarded(VORLA_WEB_ERR_RUN, [&] {
        json = slot->engine->InfoJson();
        return int32_t{VORLA_WEB_OK};
    });
    return status == VORLA_WEB_OK ? Answer(std::move(json)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* vorla_web_engine_patch(int32_t engine)
{
    const EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return nullptr;
    std::string text;
    const int32_t status = Guarded(VORLA_WEB_ERR_RUN, [&] {
        // A trailing newline is added so that the saved text ends its last line, as a patch file
        // does.
        text = slot->engine->Root().dump(2) + "\n";
        return int32_t{VORLA_WEB_OK};
    });
    return status == VORLA_WEB_OK ? Answer(std::move(text)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_run(int32_t engine, int32_t frames)
{
    EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return VORLA_WEB_ERR_NO_ENGINE;
    // Once a run has failed, every later run is refused until a rebuild or a close.
    if (slot->failed) return VORLA_WEB_ERR_RUN;
    // The frame count is checked against the engine's current block size, which after opening with
    // 0 is the file's block size.
    if (frames < 1 || frames > slot->engine->BlockSize()) return VORLA_WEB_ERR_ARGUMENT;
    const int32_t status = Guarded(VORLA_WEB_ERR_RUN, [&] {
        slot->engine->Run(frames);
        return int32_t{VORLA_WEB_OK};
    });
    // A failed run marks the slot, because the modules may have stopped partway through a block.
    if (status != VORLA_WEB_OK) slot->failed = true;
    return status;
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_channel_count(int32_t engine)
{
    const EngineSlot* slot = FindEngine(engine);
    return slot != nullptr ? slot->engine->ChannelCount() : 0;
}

EMSCRIPTEN_KEEPALIVE const float* vorla_web_engine_channel(int32_t engine, int32_t channel)
{
    const EngineSlot* slot = FindEngine(engine);
    return slot != nullptr ? slot->engine->Channel(channel) : nullptr;
}

EMSCRIPTEN_KEEPALIVE const float* vorla_web_engine_pin_samples(int32_t engine, int32_t module, int32_t pin)
{
    const EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return nullptr;
    const float* samples = nullptr;
    // A bad module or pin leaves `samples` null and sets the error text; the code returned by
    // Guarded is dropped because the null pointer already reports the failure.
    Guarded(VORLA_WEB_ERR_ARGUMENT, [&] {
        samples = slot->engine->PinSamples(module, pin);
        return int32_t{VORLA_WEB_OK};
    });
    return samples;
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_set_value(int32_t engine, int32_t module, int32_t pin, double tenths)
{
    EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return VORLA_WEB_ERR_NO_ENGINE;
    bool live = false;
    const int32_t status = Guarded(VORLA_WEB_ERR_RUN, [&] {
        live = slot->engine->SetValue(module, pin, tenths);
        return int32_t{VORLA_WEB_OK};
    });
    // A false answer from SetValue means the input has no setting that can change while running,
    // so the patch is rebuilt with the knob written in; the clock restarts at 0.
    if (status != VORLA_WEB_OK || live) return status;
    // An input without a setting takes one: the patch is built again with it.
    return Rebuild(engine, [&](const Engine& current) { return current.WithKnob(module, pin, tenths); });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_set_list(int32_t engine, int32_t module, int32_t pin, int32_t value)
{
    EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return VORLA_WEB_ERR_NO_ENGINE;
    return Guarded(VORLA_WEB_ERR_RUN, [&] {
        slot->engine->SetList(module, pin, value);
        return int32_t{VORLA_WEB_OK};
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_connect(int32_t engine, const char* from, const char* to, double gain)
{
    if (from == nullptr || to == nullptr) return VORLA_WEB_ERR_ARGUMENT;
    return Rebuild(engine, [&](const Engine& current) {
        vorla::cli::Json root = current.Root();
        vorla::cli::Json wire{{"from", from}, {"to", to}};
        // Gain is written only when it differs from 1.0, so a wire at unit gain is saved without a
        // "gain" field.
        if (gain != 1.0) wire["gain"] = gain;
        root["wires"].push_back(wire);
        return root;
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_disconnect(int32_t engine, const char* from, const char* to)
{
    if (from == nullptr || to == nullptr) return VORLA_WEB_ERR_ARGUMENT;
    return Rebuild(engine, [&](const Engine& current) {
        vorla::cli::Json root = current.Root();
        vorla::cli::Json& wires = root["wires"];
        // Only the first matching wire is removed; a duplicate of the same wire stays.
        for (size_t i = 0; i < wires.size(); ++i) {
            if (!WireIs(wires[i], from, to)) continue;
            wires.erase(i);
            return root;
        }
        // Throwing out_of_range here makes a missing wire an argument error, and since the change
        // threw, no rebuild happens.
        throw std::out_of_range(std::string("no wire from ") + from + " to " + to);
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_add_module(int32_t engine, const char* name, const char* library)
{
    if (name == nullptr || library == nullptr) return VORLA_WEB_ERR_ARGUMENT;
    return Rebuild(engine, [&](const Engine& current) {
        vorla::cli::Json root = current.Root();
        // The name is not checked against existing modules here; the rebuilt patch either starts
        // with it or fails, and in that case the old engine stays.
        root["modules"].push_back({{"name", name}, {"library", library}});
        return root;
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_remove_module(int32_t engine, const char* name)
{
    if (name == nullptr) return VORLA_WEB_ERR_ARGUMENT;
    return Rebuild(engine, [&](const Engine& current) {
        vorla::cli::Json root = current.Root();
        const int32_t index = ModuleIndex(root, name);
        if (index < 0) throw std::out_of_range(std::string("no module called ") + name);
        root["modules"].erase(static_cast<size_t>(index));
        // Its wires, and the outputs that show or play it.
        for (const char* section : {"wires", "plots", "panels"}) {
            if (!root.contains(section)) continue;
            vorla::cli::Json kept = vorla::cli::Json::array();
            for (const auto& item : root[section])
                if (!Mentions(item, name)) kept.push_back(item);
            root[section] = kept;
        }
        if (root.contains("audio")) {
            // "audio" is either a single output object or an array of them. A single object is
            // wrapped in a one-item array so that one loop handles both forms.
            const bool several = root["audio"].is_array();
            vorla::cli::Json kept = vorla::cli::Json::array();
            for (const auto& audio : several ? root["audio"] : vorla::cli::Json::array({root["audio"]}))
                if (!Mentions(audio.value("channels", vorla::cli::Json::array()), name)) kept.push_back(audio);
            // If no outputs are left, the key is removed. Otherwise the original form is kept: an
            // array stays an array, and a single object stays a single object.
            if (kept.empty()) root.erase("audio");
            else root["audio"] = several ? kept : kept[0];
        }
        return root;
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_note(int32_t engine, int32_t module, int32_t note, int32_t velocity)
{
    EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return VORLA_WEB_ERR_NO_ENGINE;
    bool live = false;
    int32_t status = Guarded(VORLA_WEB_ERR_RUN, [&] {
        live = slot->engine->Note(module, note, velocity);
        return int32_t{VORLA_WEB_OK};
    });
    if (status != VORLA_WEB_OK || live) return status;
    // The keyboard's inputs take settings first (the patch is built again).
    status = Rebuild(engine, [&](const Engine& current) { return current.WithKeyboardInputs(module); });
    // If the rebuild fails, the key is not played and the old engine stays.
    if (status != VORLA_WEB_OK) return status;
    // The key is played again on the rebuilt engine, whose keyboard inputs now have settings; its
    // answer is not checked a second time.
    return Guarded(VORLA_WEB_ERR_RUN, [&] {
        slot->engine->Note(module, note, velocity);
        return int32_t{VORLA_WEB_OK};
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_panel_size(int32_t engine, int32_t module)
{
    const EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return 0;
    int32_t size = 0;
    // A bad module leaves the size at 0, which reads the same as "no messages" but sets the error
    // text.
    Guarded(VORLA_WEB_ERR_ARGUMENT, [&] {
        size = slot->engine->PanelMessages(module).Size();
        return int32_t{VORLA_WEB_OK};
    });
    return size;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* vorla_web_engine_panel_bytes(int32_t engine, int32_t module)
{
    const EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return nullptr;
    const uint8_t* bytes = nullptr;
    Guarded(VORLA_WEB_ERR_ARGUMENT, [&] {
        bytes = slot->engine->PanelMessages(module).Data();
        return int32_t{VORLA_WEB_OK};
    });
    return bytes;
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_engine_panel_post(int32_t engine, int32_t module, const uint8_t* bytes,
                                                         int32_t size)
{
    EngineSlot* slot = FindEngine(engine);
    if (slot == nullptr) return VORLA_WEB_ERR_NO_ENGINE;
    return Guarded(VORLA_WEB_ERR_RUN, [&] {
        // A broken packing becomes an argument error, even though the messages before the break
        // have already been delivered.
        if (!slot->engine->PostPanelMessages(module, bytes, size)) throw std::out_of_range("broken message packing");
        return int32_t{VORLA_WEB_OK};
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_panel_open(const char* library, int32_t width, int32_t height)
{
    const int32_t status = Guarded(VORLA_WEB_ERR_ARGUMENT, [&] {
        if (library == nullptr) throw std::out_of_range("no module name");
        // Only the upper bound is checked here; width 0 and height 0 together mean the size the
        // panel asks for.
        if (width > 4096 || height > 4096) throw std::out_of_range("canvas too large");
        auto panel = std::make_unique<PanelEngine>(library, width, height);
        const int32_t id = NewId();
        g_panels[id] = std::move(panel);
        return id;
    });
    return status > 0 ? status : 0;
}

EMSCRIPTEN_KEEPALIVE void vorla_web_panel_close(int32_t panel)
{
    Guarded(VORLA_WEB_ERR_RUN, [&] {
        g_panels.erase(panel);
        return int32_t{VORLA_WEB_OK};
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_panel_deliver(int32_t panel, const uint8_t* bytes, int32_t size)
{
    PanelEngine* found = FindPanel(panel);
    if (found == nullptr) return VORLA_WEB_ERR_NO_ENGINE;
    return Guarded(VORLA_WEB_ERR_RUN, [&] {
        // Same as an engine post: a broken packing is reported as an argument error.
        if (!found->Deliver(bytes, size)) throw std::out_of_range("broken message packing");
        return int32_t{VORLA_WEB_OK};
    });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_panel_paint(int32_t panel, int32_t erase)
{
    PanelEngine* found = FindPanel(panel);
    if (found == nullptr) return VORLA_WEB_ERR_NO_ENGINE;
    // The paint result is 1 or 0, which can never be taken for a negative error code.
    return Guarded(VORLA_WEB_ERR_RUN, [&] { return int32_t{found->Paint(erase != 0) ? 1 : 0}; });
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_panel_width(int32_t panel)
{
    const PanelEngine* found = FindPanel(panel);
    return found != nullptr ? found->Width() : 0;
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_panel_height(int32_t panel)
{
    const PanelEngine* found = FindPanel(panel);
    return found != nullptr ? found->Height() : 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* vorla_web_panel_pixels(int32_t panel)
{
    const PanelEngine* found = FindPanel(panel);
    return found != nullptr ? found->Pixels() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_panel_messages_size(int32_t panel)
{
    PanelEngine* found = FindPanel(panel);
    // Calling this takes the batch out of the panel, so calling it twice in a row gives 0 the
    // second time if no messages came in between.
    return found != nullptr ? found->TakeMessages().Size() : 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* vorla_web_panel_messages(int32_t panel)
{
    // TakeMessages in _size handed over the batch; this reads it.
    PanelEngine* found = FindPanel(panel);
    // Reads the batch taken by the last _size call, so it must be called after _size and before
    // the next one.
    return found != nullptr ? found->LastMessages().Data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int32_t vorla_web_render_wav(const char* patch_text, int32_t output)
{
    const int32_t status = Guarded(VORLA_WEB_ERR_BAD_PATCH, [&] {
        if (patch_text == nullptr) throw std::out_of_range("no patch text");
        // The previous WAV bytes are replaced only when the render succeeds.
        g_wav = vorla::web::RenderWav(patch_text, output);
        return static_cast<int32_t>(g_wav.size());
    });
    // The byte count is returned as the status; a negative error code becomes 0.
    return status > 0 ? status : 0;
}

// The pointer is into g_wav and stays valid until the next successful render replaces it.
EMSCRIPTEN_KEEPALIVE const uint8_t* vorla_web_wav_bytes(void) { return g_wav.data(); }

}  // extern "C"
