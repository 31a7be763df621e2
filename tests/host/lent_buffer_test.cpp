// Pin buffers lent by the caller (a plug-in wrapper's ports): the module works
// on them exactly as on the host's own, and a pin the module binds at open
// keeps the buffer it was given then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "module_instance.h"
#include "module_library.h"
#include "plugin_path.h"
#include "vorla_abi.h"

using vorla::host::InstanceOptions;
using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;

namespace {

constexpr int32_t kBlock = 256;

InstanceOptions Options()
{
    InstanceOptions options;
    options.block_size = kBlock;
    options.hold_outputs_while_asleep = true;
    return options;
}

// An ovenda note and its release into sleep: the output lent to a buffer of
// the caller's holds, block for block, what the host's own buffer holds in a
// twin, also while the module sleeps and the host holds its output.
TEST(LentBuffers, AnOutputWrittenWhereTheCallerWantsIt)
{
    const ModuleLibrary library(vorla::test::PluginPath("ovenda"));
    ModuleInstance own(library, Options());
    ModuleInstance lent(library, Options());
    const int32_t gate = own.FindPin("gate");
    const int32_t out = own.FindPin("out");
    ASSERT_GE(gate, 0);
    ASSERT_GE(out, 0);
    own.Open();
    lent.Open();
    std::vector<float> port(kBlock, -1.0f);
    ASSERT_TRUE(lent.LendBuffer(out, port.data()));
    EXPECT_EQ(lent.Buffer(out), port.data());

    bool slept = false;
    for (int block = 0; block < 200; ++block) {
        const float level = block >= 2 && block < 10 ? 1.0f : 0.0f;
        for (ModuleInstance* instance : {&own, &lent}) {
            if (block == 2 || block == 10) instance->SetInputStatus(gate, STATUS_CHANGED_ONCE);
            std::fill_n(instance->Buffer(gate), kBlock, level);
            // The caller uses its buffer for other things between blocks.
            if (instance == &lent) std::fill(port.begin(), port.end(), -1.0f);
            instance->RunBlock(kBlock);
        }
        ASSERT_EQ(std::memcmp(port.data(), own.Buffer(out), kBlock * sizeof(float)), 0) << "block " << block;
        slept = slept || lent.Asleep();
    }
    EXPECT_TRUE(slept) << "the release never came to rest";

    EXPECT_TRUE(lent.LendBuffer(out, nullptr));
    EXPECT_NE(lent.Buffer(out), port.data());
}

TEST(LentBuffers, OnlyPinsTheHostRebindsCanBeLent)
{
    std::vector<float> samples(kBlock);
    // durvane's output has no variable: the module binds it at open.
    const ModuleLibrary durvane(vorla::test::PluginPath("durvane"));
    ModuleInstance converter(durvane, Options());
    const int32_t pitch = converter.FindPin("OSC PITCH");
    ASSERT_GE(pitch, 0);
    EXPECT_FALSE(converter.LendBuffer(pitch, samples.data()));
    // A list pin has no samples; a pin that does not exist has nothing.
    const ModuleLibrary morvet(vorla::test::PluginPath("morvet"));
    ModuleInstance envelope(morvet, Options());
    EXPECT_FALSE(envelope.LendBuffer(envelope.FindPin("mode"), samples.data()));
    EXPECT_FALSE(envelope.LendBuffer(99, samples.data()));
    EXPECT_FALSE(envelope.LendBuffer(-1, samples.data()));
}

}  // namespace
