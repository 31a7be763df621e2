// InputFeeder: the samples a module's audio inputs read, made from the
// plug-in's knob and signal ports and the MIDI notes, and the inputs' statuses
// derived from those samples.
//
// The path of one input, every piece of a run, in this order:
//   1. the knob port's value, in tenths, becomes a sample value (knob / 10; the
//      division is made again only when the port's bits moved);
//   2. the signal port's samples of the piece are added to it (an unconnected
//      signal port adds nothing);
//   3. the notes' segments multiply the amp input by the velocity and add the
//      gate or the pitch (note_segments.h);
//   4. an input at rest that stays at rest (one uniform value, the value its
//      status last saw, and a signal port whose samples all have one bit
//      pattern) is left as it is: where the signal port holds the module's very
//      samples, the module reads the port itself (the port is lent to it),
//      else its buffer is written only where it does not hold the value yet;
//   5. any other input is written into the module's buffer for the pin and
//      scanned, and its status changes are told to the module at their clocks
//      (input_status.h).
// A signal port that overlaps an output port (a host that runs the plug-in in
// place) is never lent, since the module writes its outputs while it reads.
//
// Threading: the LV2 classes of the call that makes each call.
//   Instantiate time (instantiate, activate): may allocate; never while a run
//     is in progress.
//   Run time (connect_port, run): allocates nothing, takes no lock, touches no
//     file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "input_status.h"
#include "module_instance.h"
#include "note_segments.h"
#include "sample_scan.h"

namespace vorla::lv2 {

class InputFeeder {
public:
    // Instantiate time: a feeder that reads the plug-in's ports in `ports` (one
    // entry per port index, as the host connected them; it outlives the feeder
    // and keeps its size). Chooses the processor's fastest scan.
    explicit InputFeeder(const std::vector<void*>& ports);

    // Instantiate time: an audio input of the module on `pin`, read from the
    // knob port `knob_port` (its value `default_knob`, in tenths, while the
    // port is unconnected) and the signal port after it.
    void AddInput(int32_t pin, int32_t knob_port, float default_knob, NoteRole role);
    // Instantiate time: an output port, which a signal port may overlap.
    void AddOutputPort(int32_t port);

    // Instantiate time: a bound on the status changes one piece of `count`
    // samples tells the module.
    int64_t MaxTellsPerPiece(int32_t count) const
    {
        return static_cast<int64_t>(m_inputs.size()) * InputStatus::MaxTellsPerScan(count);
    }
    // Instantiate time (activate): feeds `module`, just opened, from its first
    // sample on: every input's status starts over and its knob is read.
    void Open(host::ModuleInstance& module);

    // Run time (connect_port): a port was connected anew.
    void PortsChanged() { m_ports_changed = true; }
    // Run time: before the pieces of a run of `frames` samples whose first
    // sample is at the module's `clock`; finds the signal ports that overlap
    // an output port when a port or the run length changed.
    void StartRun(uint32_t frames, int64_t clock)
    {
        m_run_clock = clock;
        if (m_ports_changed || frames != m_shared_frames) FindSharedPorts(frames);
    }
    // Run time: feeds every input the piece of `count` samples that starts
    // `position` samples into the run, with the segments `notes` collected
    // for that piece.
    void FeedPiece(int64_t position, int32_t count, const NoteSegments& notes)
    {
        m_flat_count = 0;
        for (Input& input : m_inputs) Feed(input, position, count, notes);
    }

private:
    // An audio input of the module.
    struct Input {
        int32_t pin = 0;                  // module pin
        int32_t knob_port = 0;            // control port index
        int32_t signal_port = 0;          // audio port index
        float default_knob = 0.0f;        // the knob's value while its port is unconnected (tenths)
        NoteRole role = NoteRole::kNone;  // what the notes add to or multiply the input by
        float control = 0.0f;             // the knob port's value last read (tenths)
        float knob = 0.0f;                // control / VORLA_LV2_KNOB_UNITS
        float* buffer = nullptr;          // the module's buffer for the pin (owned by the module object)
        InputStatus status;               // derived from the samples
        int32_t steady = 0;               // buffer[0, steady) holds status.LastBits() (0: not known)
        bool lendable = false;            // the module can read the signal port itself
        const float* lent_at = nullptr;   // the port samples the module reads instead of `buffer`, or null
        bool port_shared = false;         // the signal port overlaps an output port in this run
    };
    // A signal port checked in the current piece, and what PortIsFlat answered.
    struct FlatPort {
        const float* samples;
        bool flat;
    };

    // The path of one input, in its order.
    float KnobControl(const Input& input) const;
    void ReadKnob(Input& input) const;
    float KnobOf(Input& input) const;
    const float* SignalOf(const Input& input, int64_t position) const;
    void Feed(Input& input, int64_t position, int32_t count, const NoteSegments& notes);
    bool PortIsFlat(const float* samples, int32_t count);
    void ReturnBuffer(Input& input);

    // Marks the inputs whose signal port overlaps an output port in runs of `frames`.
    void FindSharedPorts(uint32_t frames);
    // Whether `frames` samples at `data` overlap an output port's.
    bool SharesOutputPort(const void* data, uint32_t frames) const;

    const std::vector<void*>& m_ports;  // port buffers as the host connected them
    SampleScan m_scan;                  // the check of a signal port at rest, the processor's fastest
    host::ModuleInstance* m_module = nullptr;
    std::vector<Input> m_inputs;
    std::vector<int32_t> m_output_ports;
    int64_t m_run_clock = 0;            // the module's clock at the run's first sample
    bool m_ports_changed = true;        // a port was connected since the last run
    uint32_t m_shared_frames = 0;       // the run length the inputs' port_shared hold for
    std::array<FlatPort, 32> m_flat{};  // the signal ports checked in the current piece
    size_t m_flat_count = 0;
};

}  // namespace vorla::lv2
