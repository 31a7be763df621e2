// What the host sees of ruzoduru: description, pins, open and the streaming
// outputs.
#include <gtest/gtest.h>

#include <string>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "call_log.h"
#include "pin_table.h"
#include "rig.h"

namespace ruzoduru_test {
namespace {

using vorla::host::ModuleInstance;

// The description must name the module, start its about text with "ruzoduru by " (rfind from
// position 0 only matches at the start) and end it with exactly two newlines; module index 1 is
// expected to report the kit version with a null name, and index 0 is expected to return 1 with
// the properties struct left as preset.
TEST(RuzoduruModule, Description)
{
    const auto& d = Library().Description();
    EXPECT_EQ(d.name, "ruzoduru");
    EXPECT_EQ(d.id, "zn ruzoduru");
    EXPECT_EQ(d.about.rfind("ruzoduru by ", 0), 0u);
    EXPECT_EQ(d.about.substr(d.about.size() - 2), "\n\n");
    EXPECT_EQ(d.kit_version, 2120);

    ModuleProperties properties{};
    properties.module_flags = 77;
    EXPECT_EQ(Library().GetModuleProperties(1, &properties), 0);
    EXPECT_EQ(properties.kit_version, 2120);
    EXPECT_EQ(properties.name, nullptr);
    EXPECT_EQ(Library().GetModuleProperties(0, &properties), 1);
    EXPECT_EQ(properties.module_flags, 77);  // left untouched

    // Each call pairs an index with the other make flag; both are expected to refuse with a null
    // module.
    EXPECT_EQ(Library().MakeModule(0, VORLA_MAKE_PANEL, &ModuleInstance::HostCallback, nullptr), nullptr);
    EXPECT_EQ(Library().MakeModule(1, VORLA_MAKE_MODULE, &ModuleInstance::HostCallback, nullptr), nullptr);
}

TEST(RuzoduruModule, Pins)
{
    Rig rig;
    // Thirty pins in host order: 21 sample inputs, 7 list inputs, then the two outputs, each with
    // its default and list text.
    const vorla::test::ExpectedPin expected[] = {
        {"gate", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"pitch", DR_IN, DT_FSAMPLE, "5", nullptr},
        {"m index", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"m scale", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"m log", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"m amt", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"ph index", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"ph scale", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"ph log", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"ph amt", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"f index", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"f scale", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"f log", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"f amt", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"c index", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"c scale", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"c log", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"c amt", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"ph rate", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"f", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"q", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"filter", DR_IN, DT_LIST, "16", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
        {"window", DR_IN, DT_LIST, "11", "7=7,8=8,9=9,10=10,11=11,12=12"},
        {"overlap", DR_IN, DT_LIST, "4", "2=2,4=4,8=8,16=16"},
        {"partials", DR_IN, DT_LIST, "256", "32=32,64=64,128=128,256=256,512=512,768=768,1024=1024"},
        {"keep f0", DR_IN, DT_LIST, "0", "0,1"},
        {"series", DR_IN, DT_LIST, "1", "1=1, 2=2"},
        {"voices", DR_IN, DT_LIST, "1", "1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8"},
        {"out 1", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
        {"out 2", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    };
    vorla::test::ExpectPins(rig.Instance().Pins(), expected);
    VorlaPinProperties properties{};
    // Index 30 is one past the last pin and -1 lies before the first; both queries are expected to
    // return 0.
    EXPECT_EQ(rig.Instance().Dispatch(MOD_GET_PIN_PROPERTIES, 30, 0, &properties), 0);
    EXPECT_EQ(rig.Instance().Dispatch(MOD_GET_PIN_PROPERTIES, -1, 0, &properties), 0);
}

TEST(RuzoduruModule, OpenInstallsProcessAndStreamsBothOutputsForEver)
{
    // The logged instance records every host callback, so the test can count process changes and
    // pin status reports made during open.
    vorla::test::LoggedInstance module(Library());
    module.Open();
    EXPECT_EQ(module.CallCount(HOST_PROCESS_CHANGED), 1);
    int32_t reports = 0;
    for (const auto& call : module.Calls()) {
        if (call.opcode != HOST_PIN_STATUS) continue;
        // Status reports must come in pin order, the first for out 1 and the next for out 2.
        EXPECT_EQ(call.index, kOut1 + reports);
        EXPECT_EQ(call.value, STATUS_STREAMING);
        ++reports;
    }
    EXPECT_EQ(reports, 2);

    // Still inputs, gate low: the voice keeps sounding and never sleeps.
    module.ClearCalls();
    // 16 × 1024 samples; the mean square over the last 8192, after the frames have faded in, must
    // exceed 0.1.
    const std::vector<float> out = vorla::test::RunInBlocks(module, 16 * 1024, kOut1);
    EXPECT_EQ(module.CallCount(HOST_SLEEP), 0);
    EXPECT_EQ(module.CallCount(HOST_PROCESS_CHANGED), 1);
    EXPECT_FALSE(module.Asleep());
    EXPECT_TRUE(vorla::test::AllFinite(out));
    double energy = 0.0;
    for (size_t i = 8192; i < out.size(); ++i) energy += out[i] * out[i];
    EXPECT_GT(energy / 8192.0, 0.1);
}

#if defined(__SSE2__) || defined(_M_X64)
TEST(RuzoduruModule, ProcessLeavesTheCallersFloatingPointModeAsItFoundIt)
{
    // The module flushes subnormals while it runs; the caller's mode (here
    // without flushing, rounding up) must be back when the call returns.
    Rig rig;
    rig.List(kFilter, 4);
    rig.Set(kPitch, 2.0f);  // no partial below the top bin: the filter rings out to silence
    rig.Open();
    // In MXCSR, 0x8040 holds the flush-to-zero and denormals-are-zero bits and 0x6000 the rounding
    // field; setting 0x4000 in that field selects rounding toward +infinity.
    const unsigned int saved = _mm_getcsr();
    const unsigned int mode = (saved & ~0x8040u & ~0x6000u) | 0x4000u;
    _mm_setcsr(mode);
    rig.Run(4096);
    const unsigned int after = _mm_getcsr();
    // The caller's mode goes back before any expectation, so a failure cannot leave later tests
    // running in the altered mode.
    _mm_setcsr(saved);
    // The low six bits, 0x3F, are the sticky exception flags, which processing may set
    // legitimately.
    EXPECT_EQ(after & ~0x3Fu, mode & ~0x3Fu);  // exception flags aside
}
#endif

}  // namespace
}  // namespace ruzoduru_test
