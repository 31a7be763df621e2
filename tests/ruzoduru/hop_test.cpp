// Frame geometry and the hop schedule, sample by sample: at a still pitch every
// frame is the window times one constant, so the output shows which slots hold
// frames and where each is read.
#include <gtest/gtest.h>

#include <cmath>

#include "rig.h"

namespace ruzoduru_test {
namespace {

// Bin-0 sums of the 256 default partials: with the phases of open (all 0), and
// with the start phase a gate edge gives them.
double OpenSum()
{
    return BinZeroSum(
        256, [](double) { return 1.0; }, 0.0);
}
double EdgeCosineSum()
{
    return BinZeroSum(
        256, [](double p) { return std::cos(p); }, kStartPhase);
}
double EdgeSineSum()
{
    return BinZeroSum(
        256, [](double p) { return std::sin(p); }, kStartPhase);
}

TEST(RuzoduruHops, FramesFadeInSlotBySlotForEveryGeometry)
{
    struct Geometry {
        int16_t window, overlap;
    };
    const double c = OpenSum();
    for (const Geometry g : {Geometry{11, 4}, Geometry{7, 2}, Geometry{9, 8}, Geometry{12, 16}, Geometry{10, 16}}) {
        SCOPED_TRACE(testing::Message() << "window " << g.window << " overlap " << g.overlap);
        const int32_t size = 1 << g.window, hop = size / g.overlap;
        Rig rig;
        rig.List(kWindow, g.window);
        rig.List(kOverlap, g.overlap);
        rig.Set(kPitch, kStillPitch);
        rig.Open();
        const auto out = rig.Run(2 * size);
        for (int32_t t = 0; t < 2 * size; ++t) {
            // Slot s is built at s hops and read at t - s hops from then on.
            double expected = 0.0;
            for (int32_t s = 0; s < g.overlap; ++s)
                if (t >= s * hop) expected += Window((t - s * hop) % size, size, g.overlap);
            ASSERT_NEAR(out.out1[static_cast<size_t>(t)], c * expected, 2e-5 * c) << t;
            ASSERT_NEAR(out.out2[static_cast<size_t>(t)], 0.0, 1e-5) << t;
        }
    }
}

TEST(RuzoduruHops, GateHighOnTheFirstSampleIsARisingEdge)
{
    Rig rig;
    rig.Set(kPitch, kStillPitch);
    rig.Set(kGate, 0.3f);
    rig.Open();
    const auto out = rig.Run(512);
    // The jump leaves slot 0 empty and starts in slot 1 with the edge's phases.
    for (int32_t t = 0; t < 512; ++t) {
        ASSERT_NEAR(out.out1[static_cast<size_t>(t)], EdgeCosineSum() * Window(t, 2048, 4), 2e-5 * OpenSum()) << t;
        ASSERT_NEAR(out.out2[static_cast<size_t>(t)], EdgeSineSum() * Window(t, 2048, 4), 2e-5 * OpenSum()) << t;
    }
}

TEST(RuzoduruHops, GateEdgeJumpsToTheNextSlotAndBuildsItAtOnce)
{
    struct Case {
        int32_t edge;          // sample of the rising edge
        int32_t position;      // read position after the jump
        int32_t slots_before;  // slots holding frames of open at the edge
    };
    // 700 lies in slot 1: on to 1024 (slot 2). 1600 lies in slot 3: round to 0.
    for (const Case k : {Case{700, 1024, 2}, Case{1600, 0, 4}, Case{100, 512, 1}}) {
        SCOPED_TRACE(k.edge);
        Rig rig;
        rig.Set(kPitch, kStillPitch);
        rig.Open();
        rig.Run(k.edge);
        rig.Set(kGate, 1.0f);
        const auto out = rig.Run(512);
        const int32_t new_slot = k.position / 512;
        for (int32_t u = 0; u < 512; ++u) {
            const int32_t p = k.position + u;
            double expected = EdgeCosineSum() * Window(u, 2048, 4);
            for (int32_t s = 0; s < k.slots_before; ++s)
                if (s != new_slot) expected += OpenSum() * Window(((p - 512 * s) % 2048 + 2048) % 2048, 2048, 4);
            ASSERT_NEAR(out.out1[static_cast<size_t>(u)], expected, 2e-5 * OpenSum()) << u;
        }
    }
}

TEST(RuzoduruHops, ControlsAreSampledAtHopStartsOnly)
{
    // Hops start at 0, 512, 1024, ... A new frame weighs 0 at its first
    // sample (and next to nothing at the following ones), so a change made
    // within hop 1 shows just after sample 1024; the phase controls act on the
    // advance after a frame, so theirs just after 1536. A change that reverts
    // within the hop is never heard.
    struct Case {
        const char* what;
        Pin pin;
        float base;
        float value;
        size_t first_heard;
    };
    const Case cases[] = {
        {"pitch", kPitch, 0.5f, 0.55f, 1025},   {"m amt", kMAmt, 0.2f, 0.3f, 1025},
        {"m index", kMIndex, 0.0f, 0.3f, 1025}, {"f amt", kFAmt, 0.0f, 0.05f, 1025},
        {"c amt", kCAmt, 0.0f, 0.5f, 1025},     {"ph rate", kPhRate, 0.0f, 0.8f, 1537},
        {"ph amt", kPhAmt, 0.02f, 0.5f, 1537},
    };
    auto render = [&cases](const Case* changed, bool revert) {
        Rig rig;
        rig.List(kVoices, 3);  // drift path, so that the phase controls act
        rig.Set(kMScale, 0.3f);
        for (const Case& c : cases) rig.Set(c.pin, c.base);
        rig.Open();
        auto out = rig.Run1(700);
        if (changed != nullptr) rig.Set(changed->pin, changed->value);
        Append(out, rig.Run1(revert ? 200 : 6000 - 700));
        if (revert) {
            rig.Set(changed->pin, changed->base);
            Append(out, rig.Run1(6000 - 900));
        }
        return out;
    };
    const auto steady = render(nullptr, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t first = FirstDifference(render(&c, false), steady);
        EXPECT_GE(first, c.first_heard);
        EXPECT_LT(first, c.first_heard + 16);
        EXPECT_EQ(render(&c, true), steady);
    }
}

TEST(RuzoduruHops, LoweringTheWindowBehindTheReadPositionWrapsIntoTheNewFrame)
{
    for (const int32_t before : {3000, 4095, 200}) {
        SCOPED_TRACE(before);
        Rig rig(44100.0f, 256);
        rig.List(kWindow, 12);
        rig.Set(kPitch, kStillPitch);
        rig.Open();
        rig.Run(before);
        rig.List(kWindow, 7);
        const auto out = rig.Run(2048);
        ASSERT_TRUE(vorla::test::AllFinite(out.out1));
        // Four hops of 32 samples later every slot holds a 128-sample frame and
        // the sum is steady again.
        for (size_t t = 160; t < out.out1.size(); ++t) ASSERT_NEAR(out.out1[t], OpenSum(), 2e-5 * OpenSum()) << t;
    }
}

TEST(RuzoduruHops, RaisingWindowAndOverlapTakesEffectAtTheNextHop)
{
    Rig rig;
    rig.List(kWindow, 8);
    rig.List(kOverlap, 2);
    rig.Set(kPitch, kStillPitch);
    rig.Open();
    rig.Run(1000);
    rig.List(kWindow, 12);
    rig.List(kOverlap, 16);
    const auto out = rig.Run(3 * 4096);
    ASSERT_TRUE(vorla::test::AllFinite(out.out1));
    for (size_t t = 4096 + 256; t < out.out1.size(); ++t) ASSERT_NEAR(out.out1[t], OpenSum(), 2e-5 * OpenSum()) << t;
}

}  // namespace
}  // namespace ruzoduru_test
