/*
 * Reads pin texts one way for the whole host: a list text becomes entries with values, a default
 * text its leading number, and a range text its first two numbers, and a datatype gets a one-word
 * name. The functions share no state.
 */
#include "pin_text.h"

#include <cmath>
#include <cstdlib>

namespace vorla::host {

std::vector<ListEntry> ParseListEntries(const std::string& extra_text)
{
    std::vector<ListEntry> entries;
    size_t start = 0;
    int32_t position = 0;
    // Using <= lets a text ending in a comma yield a final empty entry, and an empty text one
    // empty entry of value 0.
    while (start <= extra_text.size()) {
        size_t comma = extra_text.find(',', start);
        if (comma == std::string::npos) comma = extra_text.size();
        std::string entry = extra_text.substr(start, comma - start);
        const size_t first = entry.find_first_not_of(' ');
        entry = first == std::string::npos ? std::string() : entry.substr(first);
        const size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            // An entry without '=' takes its position, so "a,b" gives 0 and 1.
            entries.push_back({entry, position});
        } else {
            entries.push_back(
                {entry.substr(0, equals), static_cast<int32_t>(std::strtol(entry.c_str() + equals + 1, nullptr, 10))});
        }
        // Entries with '=' count too: "2=2,c" gives c the value 1.
        ++position;
        start = comma + 1;
    }
    return entries;
}

float DefaultTenths(const PinDescription& pin)
{
    // strtof reads only the leading number; a text without one gives 0.
    return pin.has_default ? std::strtof(pin.default_text.c_str(), nullptr) : 0.0f;
}

// A default text of "10" gives the sample value 1.0.
float DefaultSampleValue(const PinDescription& pin) { return DefaultTenths(pin) / VORLA_PIN_TENTHS; }

int64_t DefaultWholeNumber(const PinDescription& pin)
{
    return pin.has_default ? std::strtol(pin.default_text.c_str(), nullptr, 10) : 0;
}

std::optional<RangeText> ParseRangeText(const std::string& extra_text)
{
    const char* text = extra_text.c_str();
    char* end = nullptr;
    const float first = std::strtof(text, &end);
    if (end == text || *end != ',') return std::nullopt;
    const char* second_text = end + 1;
    const float second = std::strtof(second_text, &end);
    // Equal numbers are refused: "5,5" gives no range.
    if (end == second_text || !std::isfinite(first) || !std::isfinite(second) || first == second) return std::nullopt;
    return RangeText{first, second};
}

const char* DatatypeName(int32_t datatype)
{
    switch (datatype) {
    case DT_FSAMPLE:
        return "audio";
    case DT_LIST:
        return "list";
    case DT_FLAG:
        return "flag";
    case DT_VALUE32:
    case DT_VALUE32_B:
        return "value";
    default:
        return "other";
    }
}

}  // namespace vorla::host
