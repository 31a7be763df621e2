// The panel base through its record, on both kit variants.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "death_regex.h"
#include "module_library.h"
#include "panel_instance.h"
#include "plugin_path.h"
#include "probe_state.h"

using vorla::host::ModuleLibrary;
using vorla::host::PanelInstance;

namespace {

// Fixture run once per kit variant. The parameter picks the test library, so 2120 loads
// "kitprobe2120". It fetches the probe's global state through the exported probeState and clears
// it, so each test sees only what its own calls recorded.
class GuiTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        m_library =
            std::make_unique<ModuleLibrary>(vorla::test::TestPluginPath("kitprobe" + std::to_string(GetParam())));
        m_state = reinterpret_cast<ProbeStateFn>(m_library->Symbol("probeState"))();
        // The state is a global of the loaded library and can outlive one test's modules, so
        // counters and the panel log are zeroed before each test.
        std::memset(m_state, 0, sizeof *m_state);
    }
    // The log buffer has no terminator, so the string is cut at the recorded length.
    std::string Log() const { return std::string(m_state->panel_log, static_cast<size_t>(m_state->panel_log_length)); }

    std::unique_ptr<ModuleLibrary> m_library;
    ProbeState* m_state = nullptr;
};

TEST_P(GuiTest, FreshRecord)
{
    int host_value = 0;
    // Type 2 asks for a panel record. The host value pointer must come back unchanged in the
    // record.
    auto* record = static_cast<GuiRecord*>(m_library->MakeModule(0, 2, &PanelInstance::HostCallback, &host_value));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->magic, 0x56475549);
    EXPECT_EQ(record->version, 1);
    EXPECT_NE(record->dispatcher, nullptr);
    EXPECT_EQ(record->host_value, &host_value);
    EXPECT_NE(record->object, nullptr);
    for (uint8_t byte : record->reserved) EXPECT_EQ(byte, 0);
    // Closing a fresh record answers 1 and needs no Open first.
    EXPECT_EQ(record->dispatcher(record, GUI_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

TEST_P(GuiTest, OpcodesReachTheirHooks)
{
    PanelInstance panel(*m_library);
    struct OpenCase {
        int32_t index;
        int32_t flag;
    };
    // Open receives true only for index 1 of these three. Each open appends 'O' to the log.
    for (OpenCase c : {OpenCase{1, 1}, OpenCase{0, 0}, OpenCase{2, 0}}) {
        EXPECT_EQ(panel.Dispatch(GUI_OPEN, c.index), 0);
        EXPECT_EQ(m_state->panel_open_flag, c.flag) << c.index;
    }
    WindowInfo window{100, 100, 7};
    // The index travels to Paint as its dc argument, and the window pointer arrives untouched.
    EXPECT_EQ(panel.Dispatch(GUI_PAINT, 4242, 0, &window), 0);
    EXPECT_EQ(m_state->panel_dc, 4242);
    EXPECT_EQ(m_state->panel_window, &window);
    EXPECT_EQ(panel.Dispatch(GUI_QUERY_FLAG), 0);
    EXPECT_EQ(panel.Dispatch(GUI_POINTER_A, 3, 4), 0);
    EXPECT_EQ(panel.Dispatch(GUI_INDEX_A, 9), 0);
    EXPECT_EQ(panel.Dispatch(GUI_MODULE_MESSAGE, 0, 0, nullptr), 0);
    const size_t before = Log().size();
    // Unknown opcodes answer 0 and reach no hook, so the log keeps its length. The letters so far
    // are three opens, then paint, pointer, index and message; GUI_QUERY_FLAG adds none.
    for (int32_t opcode : {13, 14, 100, -1}) EXPECT_EQ(panel.Dispatch(opcode), 0);
    EXPECT_EQ(Log().size(), before);
    EXPECT_EQ(Log(), "OOOPaiM");

    // A panel reaches its host through the callback it was made with.
    panel.Dispatch(GUI_NOTICE_A);
    // GUI_NOTICE_A makes the probe panel call RequestRepaint, which goes out through the host
    // callback. PanelInstance records it.
    EXPECT_TRUE(panel.RepaintRequested());

    panel.Close();
    // 'C' comes from Close and '~' from the destructor.
    EXPECT_EQ(Log(), "OOOPaiMC~");  // Close runs before the destructor
}

TEST_P(GuiTest, CallHostWithoutCallbackEndsTheProgram)
{
    // The threadsafe style runs the death statement in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* record = static_cast<GuiRecord*>(m_library->MakeModule(0, 2, nullptr, nullptr));
    ASSERT_NE(record, nullptr);
    EXPECT_DEATH(
        record->dispatcher(record, GUI_NOTICE_A, 0, 0, nullptr, 0.0f),
        "Assertion failed: vorlaaudioMaster, file \\.\\.\\\\vorla_sdk2\\\\vorlagui_base, line " VORLA_RE_DIGITS);
    // Only the child died, so the parent still owns the record and closes it here.
    record->dispatcher(record, GUI_CLOSE, 0, 0, nullptr, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(BothKits, GuiTest, ::testing::Values(2120, 2230));

}  // namespace
