// A pin as its module describes it, and what its texts say: the entries of a
// list pin, the value of a default text and the span of a range text, read the
// one way every part of the host reads them (the patch, the command line, the
// LV2 layout and its descriptions).
//
// Pin texts count audio values in tenths: the text "10" stands for the sample
// value 1.0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorla_abi.h"

namespace vorla::host {

// Units of a pin text per sample value: "10" is the sample value 1.0. Knobs
// and patch files that take values as the pin texts write them count in the
// same units.
inline constexpr float VORLA_PIN_TENTHS = 10.0f;

// One pin as the module described it.
struct PinDescription {
    int32_t index = 0;
    std::string name;
    int32_t direction = DR_IN;
    int32_t datatype = DT_FSAMPLE;
    bool has_default = false;
    std::string default_text;
    bool has_extra = false;
    std::string extra_text;
    int32_t flags = 0;
    void* variable = nullptr;  // the module variable bound to the pin, or null
};

// One entry of a list pin's text.
struct ListEntry {
    std::string text;
    int32_t value;
};

// The two first numbers of a range text, in the text's order.
struct RangeText {
    float first;
    float second;
};

// A pin's datatype in one word: "audio", "list", "flag", "value" (the 32-bit
// kinds) or "other".
const char* DatatypeName(int32_t datatype);

// The entries of a list text, "a,b,c" (values 0, 1, 2) or "2=2,4=4"; spaces
// before an entry are dropped, and an empty text is one empty entry of value 0.
std::vector<ListEntry> ParseListEntries(const std::string& extra_text);
// The number a default text starts with, in the text's own units (tenths for
// an audio input); 0 when the pin has no default.
float DefaultTenths(const PinDescription& pin);
// An audio input's starting sample: its default text in sample values.
float DefaultSampleValue(const PinDescription& pin);
// The whole number a default text starts with (a list entry's value, a flag's
// 0 or 1); 0 when the pin has no default.
int64_t DefaultWholeNumber(const PinDescription& pin);
// The first two numbers of a range text ("3,-12,3,-12" gives 3 and -12), when
// it starts with two finite, different numbers separated by a comma.
std::optional<RangeText> ParseRangeText(const std::string& extra_text);

}  // namespace vorla::host
