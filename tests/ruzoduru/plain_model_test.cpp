// The library against the plainly written voice (plain_model.h), sample for
// sample and bit for bit, while random control signals, gate edges inside
// blocks, list changes between blocks and every filter setting, frame size,
// overlap, partial count, series and voice count go by.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "plain_model.h"
#include "rig.h"

namespace ruzoduru_test {
namespace {

// Blocks of 256 samples, so gate edges and hop boundaries fall anywhere inside a block.
constexpr int32_t kBlock = 256;
// Audio inputs are pins 0 to kResonance, 21 in all, matching the model's in[0] to in[20].
constexpr int32_t kInputs = kResonance + 1;

// One run of `blocks` blocks from a seed; answers the first block and sample
// where the library and the model part (-1 when they never do).
std::pair<int32_t, int32_t> FirstParting(uint32_t seed, float sample_rate, int32_t blocks)
{
    // Every random choice draws from this one generator, so a seed fixes the whole run; the order
    // of the draws must stay the same for a seed to reproduce a parting.
    std::mt19937 rng(seed);
    auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&rng](uint32_t n) { return rng() % n; };

    vorla::host::InstanceOptions options;
    options.sample_rate = sample_rate;
    options.block_size = kBlock;
    vorla::host::ModuleInstance module(Library(), options);
    auto model = std::make_unique<PlainModel>();

    // The model's fields are listed in the order of the list pins kFilter to kVoices, so pin -
    // kFilter indexes them.
    int16_t* const lists[] = {&model->filter,  &model->window, &model->overlap, &model->partials,
                              &model->keep_f0, &model->series, &model->voices};
    // Before Open a value is preset without an event, since the model reads its fields at Open.
    // After Open the module gets SetList and the model the matching status event.
    auto set_list = [&](int32_t pin, int16_t value, bool opened) {
        *lists[pin - kFilter] = value;
        if (opened) {
            module.SetList(pin, value);
            model->OnListEvent(pin);
        } else {
            module.PresetList(pin, value);
        }
    };
    const int16_t windows[] = {7, 8, 9, 10, 11, 12};
    const int16_t overlaps[] = {2, 4, 8, 16};
    const int16_t partials[] = {32, 64, 128, 256, 512, 768, 1024};
    // Each list changes with chance 1/3 and the filter with chance 1/2. Filter values 0 to 16
    // reach every branch, the bypass included.
    auto change_lists = [&](bool opened) {
        if (pick(2) == 0) set_list(kFilter, static_cast<int16_t>(pick(17)), opened);
        if (pick(3) == 0) set_list(kWindow, windows[pick(6)], opened);
        if (pick(3) == 0) set_list(kOverlap, overlaps[pick(4)], opened);
        if (pick(3) == 0) set_list(kPartials, partials[pick(7)], opened);
        if (pick(3) == 0) set_list(kKeepF0, static_cast<int16_t>(pick(2)), opened);
        if (pick(3) == 0) set_list(kSeries, static_cast<int16_t>(1 + pick(2)), opened);
        if (pick(3) == 0) set_list(kVoices, static_cast<int16_t>(1 + pick(8)), opened);
    };

    change_lists(false);
    module.Open();
    model->Open(sample_rate);
    // The host announces every input at open, "filter" and "keep f0" included.
    model->OnListEvent(kFilter);
    model->OnListEvent(kKeepF0);

    float level[kInputs] = {};
    level[kPitch] = 0.5f;
    std::vector<float> inputs[kInputs];
    float* in[kInputs];
    for (int32_t p = 0; p < kInputs; ++p) {
        inputs[p].resize(kBlock);
        in[p] = inputs[p].data();
    }
    std::vector<float> out1(kBlock), out2(kBlock);

    for (int32_t b = 0; b < blocks; ++b) {
        // List changes land between blocks, in about one block of six, and never before the first
        // block.
        if (b > 0 && pick(6) == 0) change_lists(true);
        for (int32_t p = 0; p < kInputs; ++p) {
            // Each input takes a new held level with chance 1/4 per block.
            if (pick(4) != 0) continue;
            switch (p) {
            case kGate:
                // Gate levels are positive or at most 0 in equal measure, so held levels alone
                // already make edges at block starts.
                level[p] = pick(2) == 0 ? uniform(0.01f, 1.0f) : uniform(-1.0f, 0.0f);
                break;
            case kPitch:
                level[p] = uniform(-0.3f, 1.0f);
                break;
            case kPhRate:
                level[p] = uniform(-0.5f, 1.0f);
                break;
            case kCutoff:
                level[p] = uniform(-0.1f, 1.4f);
                break;
            case kResonance:
                level[p] = uniform(-0.3f, 1.3f);
                break;
            default:
                // Other inputs are 0 a third of the time, which reaches the zero-depth branches.
                level[p] = pick(3) == 0 ? 0.0f : uniform(-1.2f, 1.2f);
                break;
            }
        }
        for (int32_t p = 0; p < kInputs; ++p) {
            // These inputs also jump to a random value on about one sample in 16. That puts gate
            // edges and pitch, phase amount, cutoff and resonance changes inside blocks.
            const bool jumpy = p == kGate || p == kPitch || p == kPhAmt || p == kCutoff || p == kResonance;
            float* buffer = module.Buffer(p);
            for (int32_t n = 0; n < kBlock; ++n) {
                const float v = jumpy && pick(16) == 0 ? uniform(-0.5f, 1.0f) : level[p];
                buffer[n] = v;
                // The module and the model read identical buffers.
                inputs[p][static_cast<size_t>(n)] = v;
            }
        }
        module.RunBlock(kBlock);
        model->Process(in, out1.data(), out2.data(), 0, kBlock);
        const float* a = module.Buffer(kOut1);
        const float* c = module.Buffer(kOut2);
        for (int32_t n = 0; n < kBlock; ++n) {
            // Compares bit patterns, so identical NaNs match while 0 and -0 differ.
            if (std::memcmp(&a[n], &out1[static_cast<size_t>(n)], sizeof(float)) != 0 ||
                std::memcmp(&c[n], &out2[static_cast<size_t>(n)], sizeof(float)) != 0)
                return {b, n};
        }
    }
    return {-1, -1};
}

TEST(RuzoduruPlainModel, LibraryAgreesToTheBitWithThePlainlyWrittenVoice)
{
    // Four rates cycle over 24 seeds, each run for 100 blocks.
    const float rates[] = {44100.0f, 48000.0f, 22050.0f, 96000.0f};
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        const float rate = rates[seed % 4];
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << rate << " Hz");
        const auto parting = FirstParting(seed, rate, 100);
        EXPECT_EQ(parting.first, -1) << "first differing sample " << parting.second;
    }
}

}  // namespace
}  // namespace ruzoduru_test
