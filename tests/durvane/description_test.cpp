// What the host reads from durvane before it runs it, and its plain panel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "durvane_driver.h"
#include "pin_table.h"

namespace durvane_test {
namespace {

TEST(DurvaneDescription, NamesItselfWithKit2230)
{
    const auto& description = Library().Description();
    EXPECT_EQ(description.name, "durvane");
    EXPECT_EQ(description.id, "Time_ZuzEvovu_MATH_QD2003");
    EXPECT_EQ(description.kit_version, 2230);

    // The flags words are not written; another index writes nothing at all.
    ModuleProperties record;
    std::memset(&record, 0x5A, sizeof record);
    const ModuleProperties untouched = record;
    EXPECT_EQ(Library().GetModuleProperties(1, &record), 0);
    EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
    EXPECT_EQ(Library().GetModuleProperties(0, &record), 1);
    EXPECT_EQ(record.module_flags, untouched.module_flags);
    EXPECT_EQ(record.panel_flags, untouched.panel_flags);
}

TEST(DurvaneDescription, DescribesFourPins)
{
    vorla::host::ModuleInstance module(Library());
    // The output is the one pin without a variable: the kit binds it to the
    // buffer the host gives at open.
    const vorla::test::ExpectedPin expected[] = {
        {"Time", DR_IN, DT_FSAMPLE, nullptr, nullptr},
        {"OSC PITCH", DR_OUT, DT_FSAMPLE, nullptr, nullptr, false},
        {"Pitch Mode", DR_IN, DT_LIST, "0", "Oct,Khz,Hz"},
        {"Time Mode", DR_IN, DT_LIST, "0", "(s),(ms)"},
    };
    vorla::test::ExpectPins(module.Pins(), expected);
    EXPECT_EQ(module.Record()->magic, static_cast<int32_t>(0x50006A56u));
}

std::vector<int32_t> g_panel_calls;

intptr_t VORLA_CDECL RecordPanelCall(void*, int32_t opcode, int32_t, int32_t, void*, float)
{
    g_panel_calls.push_back(opcode);
    return 0;
}

// The panel is the plain panel base: a record, hooks that do nothing, and no
// host call of its own.
TEST(DurvanePanel, IsThePlainPanelBase)
{
    g_panel_calls.clear();
    int host_value = 0;
    auto* record = static_cast<GuiRecord*>(Library().MakeModule(0, 2, &RecordPanelCall, &host_value));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->magic, 0x56475549);
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->host_value, &host_value);
    EXPECT_NE(record->object, nullptr);
    const uint8_t zero[sizeof record->reserved] = {};
    EXPECT_EQ(std::memcmp(record->reserved, zero, sizeof zero), 0);

    WindowInfo window{120, 80, 7};
    EXPECT_EQ(record->dispatcher(record, GUI_OPEN, 1, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(record->dispatcher(record, GUI_PAINT, 1234, 0, &window, 0.0f), 0);
    EXPECT_EQ(record->dispatcher(record, GUI_QUERY_FLAG, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(record->dispatcher(record, GUI_MODULE_MESSAGE, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(record->dispatcher(record, GUI_CLOSE, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(g_panel_calls.empty());

    EXPECT_EQ(Library().MakeModule(0, 3, &RecordPanelCall, nullptr), nullptr);
    EXPECT_EQ(Library().MakeModule(1, 2, &RecordPanelCall, nullptr), nullptr);
}

}  // namespace
}  // namespace durvane_test
