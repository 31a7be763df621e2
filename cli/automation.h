// Reading what a patch file sets an input to over time: a float input's
// automation ("step", "ramp", "points" or "gate") as breakpoints, and a list
// pin's entry or its steps, each at sample clocks of the patch's rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json_reader.h"
#include "module_instance.h"
#include "patch.h"

namespace vorla::cli {

class AutomationReader {
public:
    // Times in seconds become clocks at `sample_rate`; gate patterns end at
    // `duration` (seconds), the end of the render. Failures go through `reader`.
    AutomationReader(const JsonReader& reader, float sample_rate, double duration)
        : m_reader(reader), m_sample_rate(sample_rate), m_duration(duration)
    {}

    // A float input's automation object (values in tenths: 10 is 1.0).
    std::vector<host::Breakpoint> Breakpoints(const Json& value, const std::string& place) const;
    // A list pin's {"step": [[seconds, entry], ...]}.
    std::vector<host::ListStep> ListSteps(const host::PinDescription& pin, const Json& value,
                                          const std::string& place) const;
    // A list pin's value from an entry's text or its whole-number value.
    int16_t ListValue(const host::PinDescription& pin, const Json& value, const std::string& place) const;

private:
    // A time in seconds (0 to a day) as a sample clock.
    int64_t Clock(const Json& value, const std::string& place) const;
    std::vector<host::Breakpoint> GatePattern(const Json& gate, const std::string& place) const;

    const JsonReader& m_reader;
    float m_sample_rate;
    double m_duration;
};

}  // namespace vorla::cli
