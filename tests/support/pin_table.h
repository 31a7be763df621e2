// Checking a module's pin table, as the host reads it, against the table a
// test writes out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "module_instance.h"

namespace vorla::test {

// One pin as the host must read it.
struct ExpectedPin {
    const char* name;
    int32_t direction;         // DR_IN or DR_OUT
    int32_t datatype;          // DT_FSAMPLE or DT_LIST
    const char* default_text;  // null: the pin has none
    const char* extra_text;    // null: the pin has none
    bool has_variable = true;  // whether the kit binds a module variable to it
};

// Checks every pin of `pins` against `expected`, in order: name, direction,
// datatype, the default and extra texts, flags 0, and whether a variable is
// bound. Failures name the pin.
inline void ExpectPins(const std::vector<host::PinDescription>& pins, std::span<const ExpectedPin> expected)
{
    ASSERT_EQ(pins.size(), expected.size());
    size_t i = 0;
    for (const ExpectedPin& want : expected) {
        const host::PinDescription& pin = pins[i++];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(pin.name, want.name);
        EXPECT_EQ(pin.direction, want.direction);
        EXPECT_EQ(pin.datatype, want.datatype);
        EXPECT_EQ(pin.has_default, want.default_text != nullptr);
        if (want.default_text != nullptr) {
            EXPECT_EQ(pin.default_text, want.default_text);
        }
        EXPECT_EQ(pin.has_extra, want.extra_text != nullptr);
        if (want.extra_text != nullptr) {
            EXPECT_EQ(pin.extra_text, want.extra_text);
        }
        EXPECT_EQ(pin.flags, 0);
        EXPECT_EQ(pin.variable != nullptr, want.has_variable);
    }
}

}  // namespace vorla::test
