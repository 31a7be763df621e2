// Pin descriptions write only the fields a pin has: the host's record keeps the
// rest (flags, the reserved word, and texts the pin does not have).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "module_instance.h"
#include "module_list.h"
#include "plugin_path.h"

namespace {

using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;

class Descriptions : public ::testing::TestWithParam<const char*> {};

TEST_P(Descriptions, OnlyThePinsOwnFieldsAreWritten)
{
    const ModuleLibrary library(vorla::test::PluginPath(GetParam()));
    ModuleInstance module(library);
    static const char kSentinel[] = "untouched";
    for (const auto& pin : module.Pins()) {
        VorlaPinProperties record;
        std::memset(&record, 0x5A, sizeof record);
        record.default_value = kSentinel;
        record.extra_text = kSentinel;
        ASSERT_EQ(module.Dispatch(MOD_GET_PIN_PROPERTIES, pin.index, 0, &record), 1);
        EXPECT_EQ(record.flags, 0x5A5A5A5A) << pin.name;
        EXPECT_EQ(record.reserved, 0x5A5A5A5A) << pin.name;
        EXPECT_EQ(record.default_value == kSentinel, !pin.has_default) << pin.name;
        EXPECT_EQ(record.extra_text == kSentinel, !pin.has_extra) << pin.name;
    }
}

// Indexes outside the pin table answer 0 and leave the host's record as it was.
TEST_P(Descriptions, NoPinOutsideTheTable)
{
    const ModuleLibrary library(vorla::test::PluginPath(GetParam()));
    ModuleInstance module(library);
    const int32_t count = static_cast<int32_t>(module.Pins().size());
    ASSERT_GT(count, 0);
    for (const int32_t index : {-1, count, count + 1, INT32_MIN, INT32_MAX}) {
        VorlaPinProperties record;
        std::memset(&record, 0x5A, sizeof record);
        EXPECT_EQ(module.Dispatch(MOD_GET_PIN_PROPERTIES, index, 0, &record), 0) << index;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
        for (size_t i = 0; i < sizeof record; ++i) ASSERT_EQ(bytes[i], 0x5A) << index << " byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, Descriptions, ::testing::ValuesIn(vorla::kModuleNames));

}  // namespace
