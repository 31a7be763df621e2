// The koptra panel: what it asks of the host, how it takes in and answers a
// window, and every pixel of its paints: positions, order, colours and the ring
// of 32 traces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "call_log.h"
#include "canvas.h"
#include "module_library.h"
#include "panel_instance.h"
#include "plugin_path.h"
#include "scope_fixture.h"

namespace {

using namespace vorla::host;
using namespace koptra_test;

class Display : public ::testing::Test {
protected:
    void Send(const Values& values, int32_t tag = kData) { panel.DeliverModuleMessage(tag, 832, &values); }

    // One paint's pixel calls.
    std::vector<PixelCall> Paint(int32_t width = 100, int32_t height = 100, int32_t handle = 0)
    {
        drawn.ClearCalls();
        panel.Paint(canvas.Dc(), width, height, handle);
        return drawn.Calls();
    }

    ModuleLibrary library{vorla::test::PluginPath("koptra")};
    vorla::test::LoggedPanel panel{library};
    Canvas canvas{100, 100};
    PixelLog drawn{canvas};
};

TEST_F(Display, AsksForA100By100AreaWhenMade)
{
    const std::vector<HostCall> expected = {
        {GUI_HOST_SIZE, 100, 100, 0, 0}, {GUI_HOST_INIT_A, 0, 0, 0, 0}, {GUI_HOST_INIT_B, 1, 0, 0, 0}};
    ASSERT_EQ(panel.Calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(panel.Calls()[i].opcode, expected[i].opcode) << i;
        EXPECT_EQ(panel.Calls()[i].index, expected[i].index) << i;
        EXPECT_EQ(panel.Calls()[i].value, expected[i].value) << i;
        EXPECT_EQ(panel.Calls()[i].ptr, expected[i].ptr) << i;
    }
}

TEST_F(Display, TakesInAWindowOfAnyTagAndAnswersAckAndRepaint)
{
    for (int32_t tag : {kData, 0, kAck}) {
        panel.ClearCalls();
        Values values = Constant(1.0f, 0.0f);
        Send(values, tag);
        ASSERT_EQ(panel.Calls().size(), 2u);
        EXPECT_EQ(panel.Calls()[0].opcode, GUI_HOST_TO_MODULE);
        EXPECT_EQ(panel.Calls()[0].index, 0);
        EXPECT_EQ(panel.Calls()[0].value, 0x006B6361);
        EXPECT_EQ(panel.Calls()[0].ptr, 0);
        EXPECT_EQ(panel.Calls()[1].opcode, GUI_HOST_REPAINT);
        EXPECT_EQ(panel.Calls()[1].index, 0);
        EXPECT_EQ(panel.Calls()[1].value, 0);
        EXPECT_EQ(panel.Calls()[1].ptr, 0);
        EXPECT_TRUE(panel.RepaintRequested());
        // The panel keeps a copy: the sender's bytes may change afterwards.
        values = Constant(-1.0f, 0.0f);
        EXPECT_TRUE(AllAt(Trace(Paint(), 31), 50, 4));
    }
}

TEST_F(Display, AWindowOfAnyOtherLengthFailsTheAssertion)
{
    const Values values;
    for (int32_t length : {831, 0}) {
        EXPECT_DEATH(panel.DeliverModuleMessage(kData, length, &values),
                     "Assertion failed: p_length == sizeof\\(values\\), file guimodule, line 129")
            << length;
    }
}

TEST_F(Display, AMessageWithoutBytesOrAPaintWithoutAreaChangesNothing)
{
    Send(Constant(1.0f, 0.0f));
    panel.ClearCalls();
    panel.DeliverModuleMessage(kData, 832, nullptr);
    EXPECT_EQ(panel.Calls().size(), 2u);  // still answered
    drawn.ClearCalls();
    panel.Dispatch(GUI_PAINT, canvas.Dc(), 0, nullptr);
    EXPECT_TRUE(drawn.Calls().empty());
    EXPECT_EQ(panel.Calls().size(), 2u);
    EXPECT_TRUE(AllAt(Trace(Paint(), 31), 50, 4));
}

TEST_F(Display, FirstPaintQueriesTheHostAndDrawsTheEmptyRingAndTheCentre)
{
    panel.ClearCalls();
    const std::vector<PixelCall> calls = Paint(100, 100, 77);
    ASSERT_EQ(panel.Calls().size(), 1u);
    const HostCall& query = panel.Calls()[0];
    EXPECT_EQ(query.opcode, GUI_HOST_TEXT_QUERY);
    EXPECT_EQ(query.index, 77);
    EXPECT_NE(query.ptr, 0);
    if constexpr (sizeof(void*) == 4) {
        EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<intptr_t>(query.value)), "tty");
    }

    ASSERT_EQ(calls.size(), 6368u);
    for (int32_t t = 0; t < 31; ++t) EXPECT_TRUE(AllAt(Trace(calls, t), 0, 0)) << "trail trace " << t;
    EXPECT_TRUE(AllAt(Trace(calls, 31), 50, 50));
}

TEST_F(Display, PlotsAVerticallyAndBHorizontallyAroundTheCentre)
{
    struct Case {
        float a;
        float b;
        int32_t width;
        int32_t height;
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 100, 100, 50, 4},
        {-1.0f, 0.0f, 100, 100, 50, 96},
        {0.0f, 1.0f, 100, 100, 4, 50},
        {0.0f, -1.0f, 100, 100, 96, 50},
        {0.0f, 0.0f, 101, 100, 50, 50},
        {0.0f, 0.0f, 100, 101, 50, 50},
        {1.0f, 1.0f, 100, 200, -43, 7},
        {1.0f, 0.0f, 60, 100, 30, 4},
        // Truncation toward zero: -0.5 * 46.51 is -23, not -24.
        {-0.5f, 0.5f, 100, 100, 27, 73},
        // Outside the area: passed on as they are.
        {2.0f, -2.0f, 100, 100, 143, -43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("A " + std::to_string(c.a) + " B " + std::to_string(c.b) + " on " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        Send(Constant(c.a, c.b));
        const std::vector<PixelCall> calls = Paint(c.width, c.height);
        ASSERT_EQ(calls.size(), 6368u);
        EXPECT_TRUE(AllAt(Trace(calls, 31), c.x, c.y));
    }
}

TEST_F(Display, DrawsEachPointThenTheMidpointFromTheOneBefore)
{
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    // Points left of and above the area first (midpoints of odd negative sums
    // truncate toward zero), then all over and beyond it.
    for (int32_t j = 0; j < kPoints; ++j) {
        x.push_back(j < 50 ? (j * 7) % 23 - 15 : (j * 37) % 131 - 15);
        y.push_back(j < 50 ? (j * 11) % 29 - 20 : (j * 53) % 127 - 13);
    }
    Values values = AtPoints(x, y);
    // Entries 100 to 103 are never drawn.
    for (int32_t j = kPoints; j < 104; ++j) values.a[j] = values.b[j] = std::numeric_limits<float>::quiet_NaN();
    Send(values);
    const std::vector<PixelCall> first = Paint();
    const std::vector<PixelCall> newest = Trace(first, 31);
    EXPECT_EQ(newest, TraceCalls(x, y, newest[0].colour));
    // The next paint redraws it as the most recent trail trace, in the same order.
    const std::vector<PixelCall> trail = Trace(Paint(), 30);
    EXPECT_EQ(trail, TraceCalls(x, y, trail[0].colour));
}

TEST_F(Display, ValuesWithoutAPixelPositionLandFarOutside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (const Values& values : {Constant(nan, 1e30f), Constant(infinity, -infinity)}) {
        Send(values);
        const std::vector<PixelCall> calls = Paint();
        ASSERT_EQ(calls.size(), 6368u);
        EXPECT_TRUE(AllAt(Trace(calls, 31), INT32_MIN, INT32_MIN));
    }
}

TEST_F(Display, KeepsARingOf32TracesOldestFirst)
{
    // Window p puts every point at (p, 60 - p); trail trace i of paint p shows the
    // window of paint p - 32 + i, or the cleared ring at (0, 0) before there was one.
    for (int32_t p = 0; p < 70; ++p) {
        Send(AtPoints(std::vector<int32_t>(kPoints, p), std::vector<int32_t>(kPoints, 60 - p)));
        const std::vector<PixelCall> calls = Paint();
        ASSERT_EQ(calls.size(), 6368u);
        for (int32_t i = 1; i <= 31; ++i) {
            const int32_t q = p - 32 + i;
            ASSERT_TRUE(AllAt(Trace(calls, i - 1), q < 0 ? 0 : q, q < 0 ? 0 : 60 - q))
                << "paint " << p << " trace " << i;
        }
        ASSERT_TRUE(AllAt(Trace(calls, 31), p, 60 - p)) << "paint " << p;
    }
}

// The panel's colour as it should evolve: the generator (started at 0 in this
// panel) now and then picks a palette target, and the colour drifts 1.25 % of
// the way there per paint.
struct ColourModel {
    float blue = 1.0f;
    float green = 0.8f;
    float red = 0.6f;
    float target_blue = 1.0f;
    float target_green = 0.8f;
    float target_red = 0.6f;
    uint32_t state = 0;

    // Returns whether a target was picked.
    bool Step()
    {
        // clang-format off
        static const float kPalette[15][3] = {
            {0.5f, 0.8f, 1.0f},   {0.4f, 0.9f, 1.0f},  {1.0f, 0.2f, 0.2f},  {1.0f, 0.7f, 0.2f},
            {0.85f, 1.0f, 0.25f}, {0.4f, 1.0f, 0.5f},  {0.1f, 0.4f, 1.0f},  {0.8f, 0.5f, 1.0f},
            {0.9f, 0.3f, 0.95f},  {1.0f, 0.7f, 0.95f}, {0.6f, 1.0f, 0.8f},  {1.0f, 1.0f, 1.0f},
            {1.0f, 0.2f, 0.4f},   {1.0f, 0.5f, 0.4f},  {1.0f, 0.3f, 0.7f},
        };  // red, green, blue
        // clang-format on
        state = state * 196314165u + 907633515u;
        const uint32_t k = (state >> 21) & 511u;
        if (k <= 14) {
            target_red = kPalette[k][0];
            target_green = kPalette[k][1];
            target_blue = kPalette[k][2];
        }
        blue = static_cast<float>(blue + (target_blue - blue) * 0.0125);
        green = static_cast<float>(green + (target_green - green) * 0.0125);
        red = static_cast<float>(red + (target_red - red) * 0.0125);
        return k <= 14;
    }

    uint32_t Newest() const
    {
        return Pack(static_cast<int32_t>(red * 255.0f), static_cast<int32_t>(green * 255.0f),
                    static_cast<int32_t>(blue * 255.0f));
    }
    uint32_t Trail(int32_t level) const
    {
        const float l = static_cast<float>(level);
        return Pack(static_cast<int32_t>(l * red), static_cast<int32_t>(l * green), static_cast<int32_t>(l * blue));
    }
};

TEST_F(Display, TraceColoursDriftTowardPaletteTargetsAndFadeAlongTheTrail)
{
    ColourModel model;
    std::vector<ColourModel> colours;  // the colour of each paint
    int32_t picks = 0;
    for (int32_t p = 0; p < 400; ++p) {
        picks += model.Step() ? 1 : 0;
        colours.push_back(model);
        const std::vector<PixelCall> calls = Paint();
        // The newest trace at full brightness; trail trace i at level 6 i + 63 in
        // the colour stored one paint after it was drawn (black before any).
        for (const PixelCall& call : Trace(calls, 31)) ASSERT_EQ(call.colour, model.Newest()) << "paint " << p;
        for (int32_t i = 1; i <= 31; ++i) {
            const int32_t q = p - 31 + i;
            const uint32_t expected = q < 0 ? 0u : colours[static_cast<size_t>(q)].Trail(6 * i + 63);
            for (const PixelCall& call : Trace(calls, i - 1))
                ASSERT_EQ(call.colour, expected) << "paint " << p << " trace " << i;
        }
    }
    EXPECT_GT(picks, 5);  // the run covers several changes of target
    EXPECT_EQ(colours[0].Newest(), Pack(153, 204, 255));
}

TEST_F(Display, AnswersTheBaseOpcodesAndCarriesItsRecord)
{
    const GuiRecord* record = panel.Record();
    EXPECT_EQ(record->magic, 0x56475549);
    EXPECT_EQ(record->version, 1);
    EXPECT_NE(record->dispatcher, nullptr);
    EXPECT_EQ(record->host_value, static_cast<void*>(static_cast<PanelInstance*>(&panel)));
    EXPECT_NE(record->object, nullptr);
    for (uint8_t byte : record->reserved) EXPECT_EQ(byte, 0);
    const int32_t opcodes[] = {GUI_OPEN, GUI_POINTER_A, GUI_INDEXED_NOTICE, GUI_QUERY_FLAG, GUI_INDEX_B, 13, 99, -1};
    for (int32_t opcode : opcodes) EXPECT_EQ(panel.Dispatch(opcode, 1, 2, nullptr, 0.0f), 0) << opcode;
}

}  // namespace
