// The six process functions: the sleep countdown, then the conversion of the
// call's samples, sample by sample for a streaming input, else once for the call.
#include "conversion.h"
#include "module.h"

namespace durvane {

namespace {

// The conversion of each (pitch mode, time mode) pair.
template <int kPitchMode, int kTimeMode>
struct ConversionOf;
template <>
struct ConversionOf<kOctaves, 0> : OctaveConversion<kTen> {};
template <>
struct ConversionOf<kOctaves, 1> : OctaveConversion<kHundredth> {};
template <>
struct ConversionOf<kKilohertz, 0> : ReciprocalConversion<kHundredThousandth> {};
template <>
struct ConversionOf<kKilohertz, 1> : ReciprocalConversion<kHundredth> {};
template <>
struct ConversionOf<kHertz, 0> : ReciprocalConversion<kHundredth> {};
template <>
struct ConversionOf<kHertz, 1> : ReciprocalConversion<kTen> {};

}  // namespace

void Module::CountDownToSleep(int32_t sample_count)
{
    if (!m_sleep_armed) return;
    m_sleep_countdown -= sample_count;
    // Asked again on every call until the next input notification.
    if (m_sleep_countdown <= 0) Sleep();
}

template <int kPitchMode, int kTimeMode>
void Module::TimeToPitchProcess(int32_t buffer_offset, int32_t sample_count)
{
    using Conversion = ConversionOf<kPitchMode, kTimeMode>;
    CountDownToSleep(sample_count);
    if (sample_count <= 0 || m_output == nullptr) return;

    const float* const in = m_input + buffer_offset;
    float* const out = m_output + buffer_offset;
    if (m_input_status == STATUS_STREAMING) {
        int32_t i = 0;
        // Four samples at a time, all read before any is written, so that the
        // compiler may convert them side by side.
        for (; i + 4 <= sample_count; i += 4) {
            const float x0 = in[i], x1 = in[i + 1], x2 = in[i + 2], x3 = in[i + 3];
            out[i] = Conversion::Convert(x0);
            out[i + 1] = Conversion::Convert(x1);
            out[i + 2] = Conversion::Convert(x2);
            out[i + 3] = Conversion::Convert(x3);
        }
        for (; i < sample_count; ++i) out[i] = Conversion::Convert(in[i]);
    } else {
        const float pitch = Conversion::Convert(in[0]);
        for (int32_t i = 0; i < sample_count; ++i) out[i] = pitch;
    }
}

const VorlaProcess Module::kProcesses[kPitchModeCount][2] = {
    {ProcessOf<&Module::TimeToPitchProcess<kOctaves, 0>>(), ProcessOf<&Module::TimeToPitchProcess<kOctaves, 1>>()},
    {ProcessOf<&Module::TimeToPitchProcess<kKilohertz, 0>>(), ProcessOf<&Module::TimeToPitchProcess<kKilohertz, 1>>()},
    {ProcessOf<&Module::TimeToPitchProcess<kHertz, 0>>(), ProcessOf<&Module::TimeToPitchProcess<kHertz, 1>>()},
};

}  // namespace durvane
