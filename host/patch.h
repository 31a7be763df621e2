// Patch: module instances wired output to input and run block by block, as the
// host application runs a patch.
//
// Every block runs the modules in the order of their wires (a module after every
// module that feeds it). Before a module runs, each of its audio inputs that has
// a source is filled for the block: its own setting (a constant or timed
// automation, in sample values) plus, for every wire into it, the feeding output
// times the wire's gain. An input with no source keeps its default text's value.
//
// Statuses travel with the signals: an output status a module reports
// (HOST_PIN_STATUS) reaches every input it feeds as EV_PIN_STATUS at the clock
// it names, so a module whose inputs have settled may sleep and is woken when one
// changes. Automation tells its input too: a ramp is STATUS_STREAMING from its
// start, and a step, or the end of a ramp, is STATUS_CHANGED_ONCE at its clock.
// A sleeping module's outputs hold their last sample.
//
// Wires must not form a cycle: Start() reports one naming its modules.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_error.h"
#include "module_instance.h"
#include "module_library.h"
#include "panel_instance.h"

namespace vorla::host {

// A fault in how a patch is put together: the message says what and where.
class PatchError : public HostError {
public:
    using HostError::HostError;
};

// One point of an input's automation: from `clock` on the input has `value`
// (a sample value). With `ramp` the value moves in a straight line from the
// previous point instead of jumping at `clock`.
struct Breakpoint {
    int64_t clock = 0;
    float value = 0.0f;
    bool ramp = false;
};

// A list pin's value from `clock` on.
struct ListStep {
    int64_t clock = 0;
    int16_t value = 0;
};

struct PatchOptions {
    float sample_rate = 44100.0f;
    int32_t block_size = 256;
    // Called for every host call of every module (its number, the call), from
    // its makeModule on; none by default.
    std::function<void(int32_t, const HostCall&)> on_host_call;
};

// Where a signal lives: a module of the patch and one of its pins.
struct PinRef {
    int32_t module = -1;
    int32_t pin = -1;
};

class Patch {
public:
    explicit Patch(PatchOptions options = {});
    ~Patch();
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;

    const PatchOptions& Options() const { return m_options; }

    // Adds an instance of the module in the library at `library_path` (each file
    // is loaded once) and answers its number. `with_panel` also creates the
    // module's panel object, linked to it. Throws HostError when the library
    // cannot be loaded, PatchError for a name already used.
    int32_t AddModule(const std::string& name, const std::string& library_path, bool with_panel = false);
    int32_t ModuleCount() const { return static_cast<int32_t>(m_modules.size()); }
    // The module called `name`, or -1.
    int32_t FindModule(const std::string& name) const;
    const std::string& Name(int32_t module) const;
    ModuleInstance& Instance(int32_t module);
    const ModuleInstance& Instance(int32_t module) const;
    // The module's panel, or null when it was added without one.
    PanelInstance* Panel(int32_t module);

    // Wires output `from` to input `to`, scaled by `gain`. Throws PatchError when
    // `from` is not an audio output or `to` not an audio input.
    void Connect(PinRef from, PinRef to, float gain = 1.0f);
    // A constant for an audio input (sample value).
    void SetValue(PinRef input, float value);
    // Timed automation of an audio input; points in order of their clocks.
    // Before the first point the input keeps its default text's value.
    void SetAutomation(PinRef input, std::vector<Breakpoint> points);
    // While the patch runs: an input that has a setting (a constant or
    // automation) takes `points` instead, the first at the current clock, the
    // others after it in order of their clocks. The module is told as
    // automation tells it, and always at the first point (STATUS_CHANGED_ONCE,
    // or STATUS_STREAMING when a ramp follows): a knob turned while the patch
    // plays. Throws PatchError before Start and for an input without a setting.
    void ChangeSetting(PinRef input, std::vector<Breakpoint> points);
    // A list pin's value when the patch starts, and its later changes.
    void SetList(PinRef input, int16_t value);
    void SetListSteps(PinRef input, const std::vector<ListStep>& steps);

    // Orders the modules along the wires, opens them in that order and tells
    // each module the status of every input. Throws PatchError for a cycle.
    void Start();
    bool Started() const { return m_started; }
    // Runs `count` samples (1 to the block size) through every module.
    void RunBlock(int32_t count);
    // The clock of the next block's first sample.
    int64_t Clock() const { return m_clock; }
    // The order in which modules run (after Start).
    const std::vector<int32_t>& Order() const { return m_order; }

    // The samples of an audio pin in the last block: an output as the module
    // wrote it, or an input as the module read it.
    const float* Samples(PinRef pin) const;

private:
    struct Source;
    struct Input;
    struct Module;

    Module& At(int32_t module);
    const Module& At(int32_t module) const;
    // The audio or list input `pin` (as `what` needs), before Start unless `running`.
    Input& InputAt(PinRef pin, const char* what, bool running = false);
    void OrderModules();
    void OpenModule(int32_t module);
    void FillInputs(int32_t module, int32_t count);
    void FeedAutomationStatus(int32_t module, int64_t end);
    // Appends the statuses automation `p` tells after clock `after`, from
    // `status` and the value `held` then.
    static void AutomationStatuses(const std::vector<Breakpoint>& p, int64_t after, int32_t status, float held,
                                   std::vector<std::pair<int64_t, int32_t>>& statuses);
    void OnOutputStatus(int32_t module, int32_t pin, int32_t status, int64_t clock);
    void SourceStatus(PinRef input, size_t source, int32_t status, int64_t clock);

    PatchOptions m_options;
    std::map<std::string, std::unique_ptr<ModuleLibrary>> m_libraries;
    std::vector<std::unique_ptr<Module>> m_modules;
    std::vector<int32_t> m_order;
    int64_t m_clock = 0;
    bool m_started = false;
};

}  // namespace vorla::host
