// The module's SSE2 code paths (transform, phase and drift advance) against the
// plain ones: both libraries must produce the same samples, bit for bit.
#include <gtest/gtest.h>

#include "rig.h"

namespace ruzoduru_test {
namespace {

const vorla::host::ModuleLibrary& PortableLibrary()
{
    // Loaded once and kept for the whole test process, like Library().
    static const vorla::host::ModuleLibrary library(vorla::test::TestPluginPath("ruzoduru_portable"));
    return library;
}

TEST(RuzoduruPortable, PlainCodePathsSoundLikeTheVectorOnes)
{
    struct Scenario {
        const char* what;
        int16_t voices, filter, window, overlap, partials;
        float ph_amt, f_amt, m_amt;
    };
    // The drifting scenario has 8 voices, phase depth and frequency depth, so the drift path runs.
    // The defaults scenario bypasses the filter with every depth at 0.
    const Scenario scenarios[] = {
        {"defaults", 1, 16, 11, 4, 256, 0.0f, 0.0f, 0.0f},
        {"drifting voices", 8, 4, 12, 8, 1024, 0.03f, 0.02f, 0.3f},
        {"small frames", 3, 9, 7, 2, 64, 0.2f, -0.1f, 0.1f},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        auto render = [&s](const vorla::host::ModuleLibrary& library) {
            vorla::host::ModuleInstance module(library);
            // Lists and held inputs are set before Open, and the gate is held at 1 from the start.
            module.SetList(kVoices, s.voices);
            module.SetList(kFilter, s.filter);
            module.SetList(kWindow, s.window);
            module.SetList(kOverlap, s.overlap);
            module.SetList(kPartials, s.partials);
            vorla::test::Fill(module, kPhAmt, s.ph_amt);
            vorla::test::Fill(module, kPhRate, 0.4f);
            vorla::test::Fill(module, kFAmt, s.f_amt);
            vorla::test::Fill(module, kMAmt, s.m_amt);
            vorla::test::Fill(module, kMScale, 0.2f);
            vorla::test::Fill(module, kCutoff, 0.7f);
            vorla::test::Fill(module, kGate, 1.0f);
            module.Open();
            // Each output gets 24·1024 samples, and output 2 is appended to output 1 so that one
            // FirstDifference covers both.
            auto out = vorla::test::RunInBlocks(module, 24 * 1024, {kOut1, kOut2});
            out[0].insert(out[0].end(), out[1].begin(), out[1].end());
            return out[0];
        };
        const auto vector_paths = render(Library());
        // FirstDifference returns the length when nothing differs.
        EXPECT_EQ(FirstDifference(render(PortableLibrary()), vector_paths), vector_paths.size());
    }
}

}  // namespace
}  // namespace ruzoduru_test
