// koptra's module object and panel together, linked through the host: windows
// go to the panel during the module's call, the panel's "ack" comes back
// between process calls, and each paint shows the last window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "call_log.h"
#include "canvas.h"
#include "module_instance.h"
#include "module_library.h"
#include "panel_instance.h"
#include "plugin_path.h"
#include "scope_fixture.h"

namespace {

using namespace vorla::host;
using namespace koptra_test;

class Scope : public ::testing::Test {
protected:
    Scope()
    {
        module = std::make_unique<vorla::test::LoggedInstance>(library);
        module->SetConnected(0, true);
        module->SetConnected(1, true);
        module->Open();
        panel.AttachModule(module.get());
    }

    // A constant input that puts every point `pixels` above the centre.
    void Level(int32_t pixels)
    {
        for (int32_t i = 0; i < 1024; ++i) {
            module->Buffer(0)[i] = Offset(pixels);
            module->Buffer(1)[i] = 0.0f;
        }
    }

    std::vector<PixelCall> Paint()
    {
        drawn.ClearCalls();
        panel.Paint(canvas.Dc(), 100, 100);
        return drawn.Calls();
    }

    ModuleLibrary library{vorla::test::PluginPath("koptra")};
    std::unique_ptr<vorla::test::LoggedInstance> module;
    PanelInstance panel{library};
    Canvas canvas{100, 100};
    PixelLog drawn{canvas};
};

TEST_F(Scope, EveryCompletedWindowReachesThePanelWhenTheAckComesBetweenCalls)
{
    for (int32_t block = 0; block < 6; ++block) {
        Level(block * 5);
        module->RunBlock(kWindow);
        EXPECT_EQ(module->CallCount(HOST_TO_PANEL), block + 1);
        ASSERT_TRUE(panel.RepaintRequested()) << block;
        EXPECT_TRUE(AllAt(Trace(Paint(), 31), 50, 50 - block * 5)) << block;
    }
}

TEST_F(Scope, ShortCallsShowAWindowOnlyOnceItIsComplete)
{
    // Calls of 64: the window completes in every second call.
    for (int32_t call = 0; call < 8; ++call) {
        Level(call);
        module->RunBlock(64);
        const bool completes = call % 2 == 1;
        EXPECT_EQ(panel.RepaintRequested(), completes) << call;
        if (!completes) continue;
        // 64 points from the call before, the rest from this one.
        std::vector<int32_t> y(kPoints, 50 - call);
        for (int32_t j = 0; j < 64; ++j) y[static_cast<size_t>(j)] = 50 - (call - 1);
        const std::vector<PixelCall> newest = Trace(Paint(), 31);
        EXPECT_EQ(newest, TraceCalls(std::vector<int32_t>(kPoints, 50), y, newest[0].colour)) << call;
    }
    EXPECT_EQ(module->CallCount(HOST_TO_PANEL), 4);
}

}  // namespace
