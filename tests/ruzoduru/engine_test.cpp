// The engine classes that the binary interface shows only indirectly: the
// contour tables, the quartet walk, the partial model, the transform, the
// filter coefficients and the sine/cosine of the voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "contour.h"
#include "output_filter.h"
#include "partial_model.h"
#include "reference_transform.h"
#include "sincos.h"
#include "transform.h"
#include "voice_bank.h"

namespace ruzoduru {
namespace {

const ContourTables& Tables()
{
    static const std::unique_ptr<ContourTables> tables = [] {
        auto t = std::make_unique<ContourTables>();
        t->Build();
        return t;
    }();
    return *tables;
}

TEST(ContourTables, FirstControlPoints)
{
    float p[kControlPoints];
    ContourTables::MakeControlPoints(p);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_NEAR(p[1], 0.211308f, 5e-7f);
    EXPECT_NEAR(p[2], 0.614929f, 5e-7f);
    EXPECT_NEAR(p[3], 0.957159f, 5e-7f);
}

TEST(ContourTables, ReferenceEntries)
{
    struct Entry {
        uint16_t position;
        float contour;
        float bipolar;
    };
    for (const Entry& e :
         {Entry{0, 0.920833f, 0.718953f}, Entry{64, 0.254612f, -0.304492f}, Entry{32768, 0.427527f, -0.0739958f}}) {
        SCOPED_TRACE(e.position);
        EXPECT_NEAR(Tables().Contour(e.position), e.contour, 5e-7f);
        EXPECT_NEAR(Tables().Bipolar(e.position), e.bipolar, 5e-7f);
    }
}

TEST(ContourTables, RangeAndSmoothJoin)
{
    float low = 2.0f, high = -2.0f, bipolar_low = 2.0f, bipolar_high = -2.0f, largest_step = 0.0f;
    for (int32_t j = 0; j < kContourSize; ++j) {
        const float v = Tables().Contour(static_cast<uint16_t>(j));
        low = std::min(low, v);
        high = std::max(high, v);
        bipolar_low = std::min(bipolar_low, Tables().Bipolar(static_cast<uint16_t>(j)));
        bipolar_high = std::max(bipolar_high, Tables().Bipolar(static_cast<uint16_t>(j)));
        const float next = Tables().Contour(static_cast<uint16_t>(j + 1));  // wraps at the end
        largest_step = std::max(largest_step, std::fabs(next - v));
    }
    EXPECT_NEAR(low, 0.028f, 0.001f);
    EXPECT_NEAR(high, 0.971f, 0.001f);
    EXPECT_NEAR(bipolar_low, -0.893f, 0.001f);
    EXPECT_NEAR(bipolar_high, 0.890f, 0.001f);
    // A curve, not noise: neighbours (also across the end) differ by little.
    EXPECT_LT(largest_step, 0.05f);
}

TEST(QuartetWalk, IndexWrapsThroughTheWholeTable)
{
    EXPECT_EQ(WalkFromInputs(0.0f, 0.0f, 0.0f).offset, 0);
    EXPECT_EQ(WalkFromInputs(1.0f, 0.0f, 0.0f).offset, 0);
    EXPECT_EQ(static_cast<uint16_t>(WalkFromInputs(0.5f, 0.0f, 0.0f).offset), 32768);
    EXPECT_EQ(static_cast<uint16_t>(WalkFromInputs(-0.25f, 0.0f, 0.0f).offset), 49152);
    // Not representable as an integer: the walk starts at 0.
    EXPECT_EQ(WalkFromInputs(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f).offset, 0);
    EXPECT_EQ(WalkFromInputs(std::numeric_limits<float>::infinity(), 0.0f, 0.0f).offset, 0);

    const Quartet q = WalkFromInputs(0.0f, 0.5f, -0.75f);
    EXPECT_FLOAT_EQ(q.stretch, 40.0f);
    EXPECT_EQ(q.curve, -0.75f * 0.8f + 0.6f);
}

TEST(QuartetWalk, LookupPosition)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Quartet quartet;
        double x;
        uint16_t position;
    };
    const Case cases[] = {
        {"coordinate 0 with a positive curve is the offset", {100, 500.0f, 0.6f, 0.0f}, 0.0, 100},
        {"curve 0 adds the truncated stretch", {100, 37.9f, 0.0f, 0.0f}, 0.0, 137},
        {"power, stretch and truncation", {0, 10.0f, 0.5f, 0.0f}, 2.0, 14},
        {"wraps modulo 65536", {1000, 70000.0f, 1.0f, 0.0f}, 1.0, 5464},
        {"negative offset", {-1, 0.0f, 1.0f, 0.0f}, 3.0, 65535},
        {"infinite product counts as 0", {7, inf, 1.0f, 0.0f}, 2.0, 7},
        {"negative curve at 0 counts as 0", {7, 3.0f, -1.0f, 0.0f}, 0.0, 7},
        {"NaN coordinate counts as 0", {7, 3.0f, 1.0f, 0.0f}, static_cast<double>(nan), 7},
        {"beyond 64 bits counts as 0", {7, 1e30f, 1.0f, 0.0f}, 1e10, 7},
        {"just inside 64 bits keeps its low bits",
         {0, 1.0f, 1.0f, 0.0f},
         4611686018427387904.0 + 65536.0 * 3 + 5120.0,
         5120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LookupPosition(c.quartet, c.x), c.position);
    }
}

TEST(PartialModel, NeutralQuartetsGiveHarmonicSeries)
{
    auto model = std::make_unique<PartialModel>();
    model->ResetCaches();
    Quartet m = WalkFromInputs(0, 0, 0), f = m, c = m;
    ASSERT_TRUE(model->UpdatePartials(Tables(), m, f, 256, 1));
    ASSERT_TRUE(model->UpdateBinGains(Tables(), c, 1024));
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(model->Ratios()[i], static_cast<float>(i + 1));
        EXPECT_EQ(model->Magnitudes()[i], 1.0f / static_cast<float>(i + 1));
    }
    for (int32_t b = 0; b < 1024; ++b) EXPECT_EQ(model->BinGains()[b], 1.0f);

    // Unchanged inputs rebuild nothing; a spoilt cache or a new value does.
    EXPECT_FALSE(model->UpdatePartials(Tables(), m, f, 256, 1));
    EXPECT_FALSE(model->UpdateBinGains(Tables(), c, 1024));
    model->InvalidateFrequencies();
    EXPECT_TRUE(model->UpdatePartials(Tables(), m, f, 256, 1));
    model->InvalidateBinGains();
    EXPECT_TRUE(model->UpdateBinGains(Tables(), c, 1024));
    m.depth = 0.5f;
    EXPECT_TRUE(model->UpdatePartials(Tables(), m, f, 256, 1));
}

TEST(PartialModel, MagnitudeLookupAndRatioFloor)
{
    auto model = std::make_unique<PartialModel>();
    // f depth -2 with walk offset 0: ratio (i+1)(bipolar[0] * -2 + 1), negative.
    Quartet f = WalkFromInputs(0, 0, 0);
    f.depth = -2.0f;
    const float expected_ratio = 1.0f * (Tables().Bipolar(0) * -2.0f + 1.0f);
    ASSERT_LT(expected_ratio, 0.0f);

    // Without the magnitude lookup the negative ratio stands.
    Quartet m = WalkFromInputs(0, 0, 0);
    model->ResetCaches();
    model->UpdatePartials(Tables(), m, f, 4, 1);
    EXPECT_EQ(model->Ratios()[0], expected_ratio);
    EXPECT_EQ(model->Magnitudes()[0], 1.0f);

    // With it the ratio is held at 0.01 and the magnitude is read at the
    // distance above the fundamental, itself at least 0.01.
    m = WalkFromInputs(0.25f, 0.5f, 0.0f);
    m.depth = 2.0f;
    model->UpdatePartials(Tables(), m, f, 4, 1);
    EXPECT_EQ(model->Ratios()[0], 0.01f);
    EXPECT_FLOAT_EQ(model->Magnitudes()[0], std::pow(Tables().Contour(LookupPosition(m, 0.01f)), 2.0f));
}

TEST(PartialModel, SeriesTwoBuildsOddHarmonicsOnly)
{
    auto model = std::make_unique<PartialModel>();
    model->ResetCaches();
    const Quartet q = WalkFromInputs(0, 0, 0);
    model->UpdatePartials(Tables(), q, q, 8, 2);
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model->Ratios()[i], i % 2 == 0 ? static_cast<float>(i + 1) : 0.0f);
    }
}

TEST(VoiceBank, PlacementRoundsHalfUpAndDropsPartialsAboveTheTopBin)
{
    auto model = std::make_unique<PartialModel>();
    model->ResetCaches();
    const Quartet neutral = WalkFromInputs(0, 0, 0);
    model->UpdatePartials(Tables(), neutral, neutral, 4, 1);
    model->UpdateBinGains(Tables(), neutral, 64);
    uint16_t order[64];
    for (uint16_t k = 0; k < 64; ++k) order[k] = k;

    struct Case {
        float f0_bins;
        int32_t bins;
        int32_t expected_bin[4];  // of partials 1 to 4 (ratios 1 to 4); -1: silent
    };
    // clang-format off
    const Case cases[] = {
        {20.5f, 64, {21, 41, 62, -1}},        // 20.5, 41, 61.5, 82
        {20.5f, 62, {21, 41, -1, -1}},        // 61.5 rounds to 62, past the top bin
        {15.874f, 64, {16, 32, 48, 63}},      // 63.496 is still bin 63
        {15.875f, 64, {16, 32, 48, -1}},      // 63.5 rounds to 64
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f0_bins << " " << c.bins);
        auto bank = std::make_unique<VoiceBank>();
        HopParameters hop;
        hop.f0_bins = c.f0_bins;
        hop.partials = 4;
        hop.bins = c.bins;
        std::vector<float> re(64, 0.0f), im(64, 0.0f);
        bank->Place(Tables(), *model, hop, order, re.data(), im.data());
        std::vector<float> expected(64, 0.0f);
        for (int32_t i = 0; i < 4; ++i)
            if (c.expected_bin[i] >= 0)
                expected[static_cast<size_t>(c.expected_bin[i])] += 1.0f / static_cast<float>(i + 1);
        EXPECT_EQ(re, expected);  // phases 0: the whole magnitude is real
        EXPECT_EQ(im, std::vector<float>(64, 0.0f));
    }
}

TEST(VoiceBank, PhaseStepsByTheFractionalCyclesOfAHop)
{
    auto model = std::make_unique<PartialModel>();
    model->ResetCaches();
    const Quartet neutral = WalkFromInputs(0, 0, 0);
    model->UpdatePartials(Tables(), neutral, neutral, 2, 1);
    model->UpdateBinGains(Tables(), neutral, 1024);
    uint16_t order[1024];
    for (int32_t k = 0; k < 1024; ++k) order[k] = static_cast<uint16_t>(k);
    auto bank = std::make_unique<VoiceBank>();
    HopParameters hop;  // 440 Hz at 44100 Hz, N 2048, H 512
    hop.f0_bins = 20.4336f;
    hop.cycles_per_hop = 5.10839f;
    hop.partials = 2;
    hop.bins = 1024;
    std::vector<float> re(2048), im(2048);
    // Partial 1 covers 5.10839 cycles a hop, partial 2 10.21678: each hop
    // lowers their phases by 0.10839 and 0.21678 of a turn (0.68103 radian for
    // partial 1), kept in [-pi, pi). Each hop's spectrum shows a partial at the
    // phase it has after the hops before.
    for (int32_t hops = 0; hops <= 5; ++hops) {
        SCOPED_TRACE(hops);
        std::fill(re.begin(), re.end(), 0.0f);
        std::fill(im.begin(), im.end(), 0.0f);
        bank->Place(Tables(), *model, hop, order, re.data(), im.data());
        std::vector<double> phases;  // of the two partials, in bin order
        for (size_t k = 0; k < re.size(); ++k)
            if (re[k] != 0.0f || im[k] != 0.0f) phases.push_back(std::atan2(im[k], re[k]));
        ASSERT_EQ(phases.size(), 2u);
        for (const auto& [partial, turn] : {std::pair{0, 0.10839}, std::pair{1, 0.21678}}) {
            const double expected = std::remainder(-hops * 2.0 * std::numbers::pi * turn, 2.0 * std::numbers::pi);
            EXPECT_NEAR(phases[partial], expected, 2e-5 * hops + 1e-6);
        }
    }
}

// A direct transform in double precision, the definition itself.
std::vector<std::complex<double>> Dft(const std::vector<float>& re, const std::vector<float>& im)
{
    const size_t n = re.size();
    std::vector<std::complex<double>> kernel(n);
    for (size_t m = 0; m < n; ++m) kernel[m] = std::polar(1.0, -2.0 * std::numbers::pi * m / n);
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (size_t t = 0; t < n; ++t) sum += std::complex<double>(re[t], im[t]) * kernel[(k * t) % n];
        out[k] = sum;
    }
    return out;
}

double MaxError(const std::vector<float>& re, const std::vector<float>& im,
                const std::vector<std::complex<double>>& exact)
{
    double error = 0.0;
    for (size_t i = 0; i < re.size(); ++i)
        error = std::max(error, std::abs(std::complex<double>(re[i], im[i]) - exact[i]));
    return error;
}

void CheckTransform(bool wide)
{
    auto fast = std::make_unique<Transform>();
    fast->Init(wide);
    ReferenceTransform reference;
    reference.Init();
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);

    for (int32_t exponent = 0; exponent <= kMaxTransformExponent; ++exponent) {
        SCOPED_TRACE(exponent);
        const int32_t size = 1 << exponent;
        std::vector<float> re(static_cast<size_t>(size)), im(static_cast<size_t>(size));
        for (int32_t i = 0; i < size; ++i) {
            re[static_cast<size_t>(i)] = value(random);
            im[static_cast<size_t>(i)] = value(random);
        }
        std::vector<float> fast_re = re, fast_im = im, ref_re = re, ref_im = im;
        fast->Forward(exponent, fast_re.data(), fast_im.data());
        reference.Forward(exponent, ref_re.data(), ref_im.data());

        // Scattering into bit-reversed order first gives the same result.
        std::vector<float> scattered_re(re.size()), scattered_im(im.size());
        const uint16_t* order = fast->ReversedOrder(exponent);
        for (int32_t i = 0; i < size; ++i) {
            scattered_re[order[i]] = re[static_cast<size_t>(i)];
            scattered_im[order[i]] = im[static_cast<size_t>(i)];
        }
        fast->ForwardFromReversed(exponent, scattered_re.data(), scattered_im.data());
        EXPECT_EQ(scattered_re, fast_re);
        EXPECT_EQ(scattered_im, fast_im);

        // The fast form computes every butterfly with the reference's numbers:
        // the results are the same to the bit.
        EXPECT_EQ(fast_re, ref_re);
        EXPECT_EQ(fast_im, ref_im);

        // Arrays one float off any vector alignment give the same.
        std::vector<float> shifted_re(re.size() + 1), shifted_im(im.size() + 1);
        std::copy(re.begin(), re.end(), shifted_re.begin() + 1);
        std::copy(im.begin(), im.end(), shifted_im.begin() + 1);
        fast->Forward(exponent, shifted_re.data() + 1, shifted_im.data() + 1);
        EXPECT_TRUE(std::equal(fast_re.begin(), fast_re.end(), shifted_re.begin() + 1));
        EXPECT_TRUE(std::equal(fast_im.begin(), fast_im.end(), shifted_im.begin() + 1));

        // Values here have a magnitude of about sqrt(N); single-precision
        // rounding adds at most about one unit per stage, and the twiddles,
        // advanced by multiplication, drift by up to about N/2 units more.
        const auto exact = Dft(re, im);
        const double unit = 6e-8 * std::sqrt(static_cast<double>(size));
        EXPECT_LT(MaxError(ref_re, ref_im, exact), unit * ((exponent + 1) + size / 2));
    }
}

TEST(Transform, AgreesWithTheDefinitionAndTheReference)
{
    // Four lanes, and eight where the processor has them.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "eight lanes where available" : "four lanes");
        CheckTransform(wide);
    }
}

TEST(Transform, BinKBecomesARotatingPhasor)
{
    // A partial of magnitude a and phase phi in bin k gives a cos(theta) and
    // -a sin(theta) with theta = 2 pi k n / N - phi.
    auto fast = std::make_unique<Transform>();
    fast->Init();
    const int32_t exponent = 11, size = 2048, k = 41;
    const float a = 0.5f, phi = 0.7f;
    std::vector<float> re(size, 0.0f), im(size, 0.0f);
    re[k] = std::cos(phi) * a;
    im[k] = std::sin(phi) * a;
    fast->Forward(exponent, re.data(), im.data());
    for (int32_t n = 0; n < size; n += 97) {
        const double theta = 2.0 * std::numbers::pi * k * n / size - phi;
        // Within the drift of the twiddles advanced by multiplication.
        EXPECT_NEAR(re[static_cast<size_t>(n)], a * std::cos(theta), 1e-5);
        EXPECT_NEAR(im[static_cast<size_t>(n)], -a * std::sin(theta), 1e-5);
    }
}

// The coefficients a filter runs with, seen by a sample function of the test's own.
FilterCoefficients CoefficientsOf(OutputFilter& filter)
{
    static FilterCoefficients seen;
    filter.Run(
        [](FilterChannel&, const FilterCoefficients& c, float) {
            seen = c;
            return 0.0f;
        },
        0, 0.0f);
    return seen;
}

TEST(OutputFilter, CoefficientsAt440Hz)
{
    OutputFilter filter;
    filter.Open(44100.0f);
    filter.Tick(0, 0.5f, 0.0f);  // state-variable low-pass, q 0
    FilterCoefficients c = CoefficientsOf(filter);
    EXPECT_NEAR(c.g, 0.0313550f, 5e-8f);
    EXPECT_EQ(c.k, 1.0f);
    EXPECT_NEAR(c.h, 0.968675f, 5e-7f);
    EXPECT_NEAR(c.gh, 0.0303728f, 5e-8f);

    filter.ForceUpdate();
    filter.Tick(4, 0.5f, 0.5f);  // ladder, q 0.5
    c = CoefficientsOf(filter);
    EXPECT_NEAR(c.k, 1.92238f, 5e-6f);
    EXPECT_NEAR(c.big_g, 1.03135f, 5e-6f);
    EXPECT_NEAR(c.divisor, 1.20351f, 5e-6f);
    EXPECT_NEAR(c.c4, 0.911538f, 5e-7f);
    EXPECT_NEAR(c.c0, 8.03110e-7f, 5e-12f);

    filter.ForceUpdate();
    filter.Tick(13, 0.5f, 0.5f);  // half feedback
    c = CoefficientsOf(filter);
    EXPECT_NEAR(c.k, 1.92238f / 2.0f, 5e-6f);
}

TEST(OutputFilter, DampingAndCutoffLimits)
{
    OutputFilter filter;
    filter.Open(44100.0f);
    for (const float q : {1.0f, 2.0f, 1e30f}) {
        filter.ForceUpdate();
        filter.Tick(0, 0.5f, q);
        EXPECT_NEAR(CoefficientsOf(filter).k, 0.001f, 1e-7f) << q;
    }
    // Beyond 1.57 the tangent is replaced by a fixed large gain.
    filter.ForceUpdate();
    filter.Tick(0, 1.2f, 0.0f);
    EXPECT_EQ(CoefficientsOf(filter).g, 1255.76f);
    // "f" 0 is 13.75 Hz, each 0.1 an octave.
    filter.ForceUpdate();
    filter.Tick(0, 0.0f, 0.0f);
    EXPECT_NEAR(CoefficientsOf(filter).g, std::tan(std::numbers::pi * 13.75 / 44100.0), 1e-9);
    filter.ForceUpdate();
    filter.Tick(0, 0.3f, 0.0f);
    EXPECT_NEAR(CoefficientsOf(filter).g, std::tan(std::numbers::pi * 110.0 / 44100.0), 1e-8);
}

TEST(SinCos, MatchesTheExactFunctionsToOneUnitInTheLastPlace)
{
    int32_t off_by_one = 0, total = 0;
    for (float x = -7.5f; x < 7.5f; x += 0.000371f) {
        float s, c;
        SinCos(x, s, c);
        const float exact_s = static_cast<float>(std::sin(static_cast<double>(x)));
        const float exact_c = static_cast<float>(std::cos(static_cast<double>(x)));
        ASSERT_LE(std::fabs(s - exact_s), std::fabs(std::nextafter(exact_s, 2.0f) - exact_s)) << x;
        ASSERT_LE(std::fabs(c - exact_c), std::fabs(std::nextafter(exact_c, 2.0f) - exact_c)) << x;
        off_by_one += (s != exact_s) + (c != exact_c);
        total += 2;
    }
    EXPECT_LT(off_by_one, total / 10000);
}

}  // namespace
}  // namespace ruzoduru
