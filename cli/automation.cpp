/*
 * Turns a patch file's automation JSON into host breakpoints and list steps. Every time goes
 * through a rounding of seconds times the sample rate to the nearest sample clock. Values are
 * range-checked, and each problem is reported through m_reader with the JSON path of the item,
 * built up as place strings such as "x.ramp[2][0]". Breakpoints hands "gate" objects to
 * GatePattern, and ListSteps reads each entry through ListValue.
 */
#include "automation.h"

#include <algorithm>
#include <cmath>

#include "pin_text.h"

namespace vorla::cli {

int64_t AutomationReader::Clock(const Json& value, const std::string& place) const
{
    const double seconds = m_reader.Number(value, place, 0.0, 86400.0);
    // For example, 0.25 s at 48000 Hz gives clock 12000.
    return static_cast<int64_t>(std::llround(seconds * static_cast<double>(m_sample_rate)));
}

std::vector<host::Breakpoint> AutomationReader::Breakpoints(const Json& value, const std::string& place) const
{
    m_reader.CheckKeys(value, place, {"step", "ramp", "points", "gate"});
    // value.size() counts the object's keys; once an optional "comment" key is discounted, exactly
    // one automation key must remain.
    if (value.size() - (value.contains("comment") ? 1 : 0) != 1)
        m_reader.Fail(place, "an automation has exactly one of \"step\", \"ramp\", \"points\" or \"gate\"");
    if (value.contains("gate")) return GatePattern(value["gate"], place + ".gate");

    std::vector<host::Breakpoint> points;
    const char* kind = value.contains("step") ? "step" : value.contains("ramp") ? "ramp" : "points";
    const std::string at = place + "." + kind;
    const Json& list = m_reader.Array(value[kind], at);
    if (list.empty()) m_reader.Fail(at, "needs at least one [seconds, value] point");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string point_place = at + "[" + std::to_string(i) + "]";
        const Json& point = m_reader.Array(list[i], point_place);
        const bool marked = std::string(kind) == "points" && point.size() == 3;
        if (point.size() != 2 && !marked)
            m_reader.Fail(point_place, std::string(kind) == "points"
                                           ? "expected [seconds, value] or [seconds, value, \"ramp\"]"
                                           : "expected [seconds, value]");
        host::Breakpoint breakpoint;
        breakpoint.clock = Clock(point[0], point_place + "[0]");
        breakpoint.value =
            static_cast<float>(m_reader.Number(point[1], point_place + "[1]", -1e9, 1e9) / host::VORLA_PIN_TENTHS);
        // Under "ramp" every point ramps and under "step" none does; under "points" each point
        // steps unless its third element says "ramp".
        breakpoint.ramp = std::string(kind) == "ramp";
        if (marked) {
            const std::string how = m_reader.Text(point[2], point_place + "[2]");
            if (how != "ramp" && how != "step") m_reader.Fail(point_place + "[2]", "expected \"ramp\" or \"step\"");
            breakpoint.ramp = how == "ramp";
        }
        // Equal clocks are allowed, so two points at one time make an instant jump; only an
        // earlier clock fails.
        if (!points.empty() && breakpoint.clock < points.back().clock)
            m_reader.Fail(point_place, "points must be in order of time");
        points.push_back(breakpoint);
    }
    return points;
}

std::vector<host::Breakpoint> AutomationReader::GatePattern(const Json& value, const std::string& at) const
{
    const Json& gate = m_reader.Object(value, at);
    m_reader.CheckKeys(gate, at, {"every", "length", "level", "from", "until", "count"});
    if (!gate.contains("every") || !gate.contains("length"))
        m_reader.Fail(at, "a gate needs \"every\" and \"length\" (seconds)");
    const double every = m_reader.Number(gate["every"], at + ".every", 1e-4, 3600.0);
    const double length = m_reader.Number(gate["length"], at + ".length", 0.0, 3600.0);
    // Requiring length to be below every keeps each pulse's fall before the next rise.
    if (length >= every) m_reader.Fail(at + ".length", "must be shorter than \"every\"");
    const float level =
        gate.contains("level")
            ? static_cast<float>(m_reader.Number(gate["level"], at + ".level", -1e6, 1e6) / host::VORLA_PIN_TENTHS)
            : 1.0f;
    const double from = gate.contains("from") ? m_reader.Number(gate["from"], at + ".from", 0.0, 86400.0) : 0.0;
    // Pulses past the end of the render are never heard: they are not made, so
    // that a short file cannot ask for billions of them.
    const double until = std::min(
        gate.contains("until") ? m_reader.Number(gate["until"], at + ".until", 0.0, 86400.0) : m_duration, m_duration);
    // Without "count" the limit is a billion pulses, so in practice the pattern stops at until.
    const double count = gate.contains("count") ? m_reader.Number(gate["count"], at + ".count", 0.0, 1e6) : 1e9;
    const auto clock = [&](double seconds) {
        return static_cast<int64_t>(std::llround(seconds * static_cast<double>(m_sample_rate)));
    };
    std::vector<host::Breakpoint> points;
    // The gate starts low at clock 0; a pulse at time 0 then adds a rise at that same clock.
    points.push_back({0, 0.0f, false});
    for (int64_t k = 0; k < count; ++k) {
        // For example, at 48000 Hz with every 0.5, length 0.1, from 0 and a 1.2 s render, the
        // rises fall on clocks 0, 24000 and 48000 and the falls on 4800, 28800 and 52800; a rise
        // at 1.5 s would be past until, so the loop ends.
        const double on = from + static_cast<double>(k) * every;
        if (on >= until) break;
        points.push_back({clock(on), level, false});
        // A fall that would land past until is pulled back to until.
        points.push_back({clock(std::min(on + length, until)), 0.0f, false});
    }
    return points;
}

std::vector<host::ListStep> AutomationReader::ListSteps(const host::PinDescription& pin, const Json& value,
                                                        const std::string& place) const
{
    m_reader.CheckKeys(value, place, {"step"});
    if (!value.contains("step")) m_reader.Fail(place, "a list pin's automation needs \"step\"");
    const Json& steps = m_reader.Array(value["step"], place + ".step");
    std::vector<host::ListStep> list;
    // Steps may not go back in time; an empty step list is accepted and yields no steps.
    int64_t last = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string at = place + ".step[" + std::to_string(i) + "]";
        const Json& step = m_reader.Array(steps[i], at);
        if (step.size() != 2) m_reader.Fail(at, "expected [seconds, entry]");
        const int64_t clock = Clock(step[0], at + "[0]");
        if (clock < last) m_reader.Fail(at, "steps must be in order of time");
        last = clock;
        list.push_back({clock, ListValue(pin, step[1], at + "[1]")});
    }
    return list;
}

int16_t AutomationReader::ListValue(const host::PinDescription& pin, const Json& value, const std::string& place) const
{
    // The entries come from the pin's extra text. A string is matched exactly against entry texts
    // and an integer against entry values, and each failure lists what would have matched.
    const auto entries = host::ParseListEntries(pin.extra_text);
    std::vector<std::string> texts;
    for (const auto& entry : entries) texts.push_back(entry.text);
    if (value.is_string()) {
        for (const auto& entry : entries)
            if (entry.text == value.get<std::string>()) return static_cast<int16_t>(entry.value);
        m_reader.Fail(place,
                      "no list entry " + Quoted(value.get<std::string>()) + "; the entries are " + JoinNames(texts));
    }
    if (value.is_number_integer()) {
        for (const auto& entry : entries)
            if (entry.value == value.get<int64_t>()) return static_cast<int16_t>(entry.value);
        std::string values;
        for (const auto& entry : entries) values += (values.empty() ? "" : ", ") + std::to_string(entry.value);
        m_reader.Fail(place, "no list entry has the value " + value.dump() + "; the values are " + values);
    }
    // This line is reached by any value that is neither a string nor an integer number.
    m_reader.Fail(place,
                  std::string("a list pin takes an entry's text or its whole-number value, found ") + TypeName(value));
}

}  // namespace vorla::cli
