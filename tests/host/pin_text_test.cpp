// Reading pin texts: list entries, default texts and range texts, including
// texts no module gives but a library might.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "pin_text.h"

namespace {

using vorla::host::DefaultSampleValue;
using vorla::host::DefaultWholeNumber;
using vorla::host::ListEntry;
using vorla::host::ParseListEntries;
using vorla::host::ParseRangeText;
using vorla::host::PinDescription;

PinDescription WithDefault(const char* text)
{
    PinDescription pin;
    pin.has_default = text != nullptr;
    if (text != nullptr) pin.default_text = text;
    return pin;
}

TEST(PinText, ListEntries)
{
    const struct {
        const char* text;
        std::vector<ListEntry> entries;
    } cases[] = {
        {"sine,saw,off", {{"sine", 0}, {"saw", 1}, {"off", 2}}},
        {"2=2,4=4,8=8,16=16", {{"2", 2}, {"4", 4}, {"8", 8}, {"16", 16}}},
        {"a=-3,b", {{"a", -3}, {"b", 1}}},  // a plain entry counts its position
        {" x,  y", {{"x", 0}, {"y", 1}}},   // spaces before an entry dropped
        {"a,,b,", {{"a", 0}, {"", 1}, {"b", 2}, {"", 3}}},
        {"", {{"", 0}}},                       // one empty entry
        {"n=abc,m=7x", {{"n", 0}, {"m", 7}}},  // the number the value starts with
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<ListEntry> entries = ParseListEntries(c.text);
        ASSERT_EQ(entries.size(), c.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].text, c.entries[i].text) << i;
            EXPECT_EQ(entries[i].value, c.entries[i].value) << i;
        }
    }
}

TEST(PinText, Defaults)
{
    const struct {
        const char* text;  // null: no default
        float sample;      // as a sample value, from tenths
        int64_t whole;     // as a whole number
    } cases[] = {
        {"10", 1.0f, 10}, {"6.6", 6.6f / 10.0f, 6}, {"-12", -1.2f, -12}, {"3x", 0.3f, 3}, {"x", 0.0f, 0},
        {"", 0.0f, 0},    {nullptr, 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(none)");
        const PinDescription pin = WithDefault(c.text);
        EXPECT_EQ(DefaultSampleValue(pin), c.sample);
        EXPECT_EQ(DefaultWholeNumber(pin), c.whole);
    }
}

TEST(PinText, Ranges)
{
    const struct {
        const char* text;
        std::optional<std::pair<float, float>> range;  // the first two numbers, in order
    } cases[] = {
        {"3,-12,3,-12", std::pair{3.0f, -12.0f}},
        {"10,-10,10,-10", std::pair{10.0f, -10.0f}},
        {"-1.5,2", std::pair{-1.5f, 2.0f}},
        {"5", std::nullopt},      // one number
        {"5,5", std::nullopt},    // no span
        {",3", std::nullopt},     // no first number
        {"3,x", std::nullopt},    // no second number
        {"3;4", std::nullopt},    // not separated by a comma
        {"inf,3", std::nullopt},  // not finite
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto range = ParseRangeText(c.text);
        ASSERT_EQ(range.has_value(), c.range.has_value());
        if (!range) continue;
        EXPECT_EQ(range->first, c.range->first);
        EXPECT_EQ(range->second, c.range->second);
    }
}

}  // namespace
