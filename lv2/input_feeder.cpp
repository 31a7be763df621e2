#include "input_feeder.h"

#include <algorithm>
#include <bit>

#include "port_map.h"

namespace vorla::lv2 {

namespace {

// One sample of an input: (knob + signal) * scale + offset, with the
// multiplication and the addition left out where they change nothing, so that
// a knob and a signal reach the module exactly as their sum. A null signal
// port counts as silence that adds nothing, not even to -0.
float InputSample(const float* signal, float knob, float scale, float offset)
{
    float value = signal != nullptr ? knob + *signal : knob;
    if (scale != 1.0f || offset != 0.0f) value *= scale;
    if (offset != 0.0f) value += offset;
    return value;
}

// The samples of one input over [begin, end), each as InputSample forms it
// (the loops spelled out per case so that the compiler vectorises them).
void FillSpan(float* out, const float* signal, float knob, float scale, float offset, int32_t begin, int32_t end)
{
    if (signal == nullptr) {
        std::fill(out + begin, out + end, InputSample(nullptr, knob, scale, offset));
        return;
    }
    if (scale == 1.0f && offset == 0.0f) {
        for (int32_t i = begin; i < end; ++i) out[i] = knob + signal[i];
    } else if (offset == 0.0f) {
        for (int32_t i = begin; i < end; ++i) out[i] = (knob + signal[i]) * scale;
    } else {
        for (int32_t i = begin; i < end; ++i) out[i] = (knob + signal[i]) * scale + offset;
    }
}

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

InputFeeder::InputFeeder(const std::vector<void*>& ports) : m_ports(ports), m_scan(ChooseSampleScan()) {}

void InputFeeder::AddInput(int32_t pin, int32_t knob_port, float default_knob, NoteRole role)
{
    Input input;
    input.pin = pin;
    input.knob_port = knob_port;
    input.signal_port = knob_port + 1;
    input.default_knob = default_knob;
    input.role = role;
    m_inputs.push_back(input);
}

void InputFeeder::AddOutputPort(int32_t port) { m_output_ports.push_back(port); }

void InputFeeder::Open(host::ModuleInstance& module)
{
    m_module = &module;
    for (Input& input : m_inputs) {
        input.buffer = module.Buffer(input.pin);
        ReadKnob(input);
        input.lendable = module.LendBuffer(input.pin, nullptr);
        input.lent_at = nullptr;
        input.status.Reset();
        input.steady = 0;
    }
}

void InputFeeder::FindSharedPorts(uint32_t frames)
{
    for (Input& input : m_inputs)
        input.port_shared = SharesOutputPort(m_ports[static_cast<size_t>(input.signal_port)], frames);
    m_ports_changed = false;
    m_shared_frames = frames;
}

bool InputFeeder::SharesOutputPort(const void* data, uint32_t frames) const
{
    // Ports of a run hold `frames` samples; two overlap when neither ends
    // before the other starts (compared as addresses of one memory).
    if (data == nullptr) return false;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t bytes = static_cast<uintptr_t>(frames) * sizeof(float);
    for (const int32_t port : m_output_ports) {
        const auto other = reinterpret_cast<uintptr_t>(m_ports[static_cast<size_t>(port)]);
        if (other != 0 && begin < other + bytes && other < begin + bytes) return true;
    }
    return false;
}

// 1. The knob port's value in tenths (its default while the port is unconnected).
float InputFeeder::KnobControl(const Input& input) const
{
    const void* data = m_ports[static_cast<size_t>(input.knob_port)];
    return data != nullptr ? *static_cast<const float*>(data) : input.default_knob;
}

void InputFeeder::ReadKnob(Input& input) const
{
    input.control = KnobControl(input);
    input.knob = input.control / VORLA_LV2_KNOB_UNITS;
}

// The knob in sample units, divided again only when its port moved.
float InputFeeder::KnobOf(Input& input) const
{
    if (!SameBits(KnobControl(input), input.control)) ReadKnob(input);
    return input.knob;
}

// 2. The signal port's samples of the piece, or null.
const float* InputFeeder::SignalOf(const Input& input, int64_t position) const
{
    const auto* signal = static_cast<const float*>(m_ports[static_cast<size_t>(input.signal_port)]);
    return signal != nullptr ? signal + position : nullptr;
}

void InputFeeder::Feed(Input& input, int64_t position, int32_t count, const NoteSegments& notes)
{
    const std::span<const NoteSegment> segments = notes.Segments();
    const float knob = KnobOf(input);
    const float* signal = SignalOf(input, position);
    // 3. The notes' share, the same over the whole piece when it has one segment.
    const bool plain = segments.empty() || input.role == NoteRole::kNone;
    const bool uniform = plain || segments.size() == 1;
    const float scale = plain ? 1.0f : segments[0].Scale(input.role);
    const float offset = plain ? 0.0f : segments[0].Offset(input.role);
    // 4. At rest when its first sample is the last one scanned and every sample
    // of the signal has the bits of its first: then every sample is the first.
    // (A signal that differs only where the samples agree, such as 0 and -0
    // beside a nonzero knob, takes the general path, which is always right.)
    const bool at_rest = uniform && input.status.Still() &&
                         std::bit_cast<uint32_t>(InputSample(signal, knob, scale, offset)) == input.status.LastBits() &&
                         (signal == nullptr || PortIsFlat(signal, count));
    if (at_rest) {
        // Its scan would tell nothing. Where the port holds the module's very
        // samples (knob and notes add nothing), the module reads them there;
        // else its own buffer needs writing only where it does not hold the
        // value yet.
        if (input.lendable && !input.port_shared && signal != nullptr &&
            std::bit_cast<uint32_t>(signal[0]) == input.status.LastBits()) {
            if (input.lent_at != signal) m_module->LendBuffer(input.pin, const_cast<float*>(signal));
            input.lent_at = signal;
            return;
        }
        ReturnBuffer(input);
        if (input.steady < count) {
            std::fill(input.buffer + input.steady, input.buffer + count, std::bit_cast<float>(input.status.LastBits()));
            input.steady = count;
        }
        return;
    }
    // 5. The samples written into the module's buffer and scanned; the module
    // is told every status change at its clock.
    ReturnBuffer(input);
    input.steady = 0;
    if (uniform) {
        FillSpan(input.buffer, signal, knob, scale, offset, 0, count);
    } else {
        for (size_t s = 0; s < segments.size(); ++s) {
            const NoteSegment& segment = segments[s];
            const int32_t end = s + 1 < segments.size() ? segments[s + 1].start : count;
            FillSpan(input.buffer, signal, knob, segment.Scale(input.role), segment.Offset(input.role), segment.start,
                     end);
        }
    }
    host::ModuleInstance& module = *m_module;
    const int32_t pin = input.pin;
    input.status.Scan(input.buffer, count, m_run_clock + position,
                      [&module, pin](int32_t status, int64_t at) { module.SetInputStatus(pin, status, at); });
}

bool InputFeeder::PortIsFlat(const float* samples, int32_t count)
{
    // Hosts often feed every idle input one silent buffer: each buffer is read
    // once a piece.
    for (size_t i = 0; i < m_flat_count; ++i)
        if (m_flat[i].samples == samples) return m_flat[i].flat;
    const bool flat = m_scan(samples, count, std::bit_cast<uint32_t>(samples[0]));
    if (m_flat_count < m_flat.size()) m_flat[m_flat_count++] = {samples, flat};
    return flat;
}

void InputFeeder::ReturnBuffer(Input& input)
{
    if (input.lent_at == nullptr) return;
    m_module->LendBuffer(input.pin, nullptr);
    input.lent_at = nullptr;
}

}  // namespace vorla::lv2
