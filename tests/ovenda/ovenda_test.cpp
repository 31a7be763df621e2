// ovenda through its binary interface.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "call_log.h"
#include "module_instance.h"
#include "pin_table.h"
#include "plugin_path.h"
#include "segment_inputs.h"
#include "test_signals.h"

using vorla::host::InstanceOptions;
using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;

namespace {

// Pin indices in the module's pin order as Description checks it: six inputs, then the output kOut
// at 6. The hostile test loops from kGate to kAmp to cover exactly the inputs.
enum Pin { kGate, kAttack, kDecay, kSustain, kRelease, kAmp, kOut };

// A function-local static, so the plug-in library is loaded on first use and shared by every test
// in the file.
const ModuleLibrary& Library()
{
    static ModuleLibrary library(vorla::test::PluginPath("ovenda"));
    return library;
}

// Returns an instance already opened. block_size is the longest block it is set up for, and
// announce_inputs stays off unless a test asks for it.
std::unique_ptr<vorla::test::LoggedInstance> MakeEnvelope(int32_t block_size = 1024, bool announce = false)
{
    InstanceOptions options;
    options.block_size = block_size;
    options.announce_inputs = announce;
    auto module = std::make_unique<vorla::test::LoggedInstance>(Library(), options);
    module->Open();
    return module;
}

// The per-sample factor of a time input x at 44100 Hz.
double Factor(float x) { return std::pow(0.01, std::pow(2.0, x * -10.0) * (vorla::dsp::kEnvelopeTimeScale / 44100.0)); }

// A block with the gate at `gate` from sample `from` on (0 before).
void GateStep(ModuleInstance& module, int32_t from, float gate)
{
    // Writes the whole configured block, so samples beyond a shorter RunBlock are set too. A
    // `from` at or past block_size leaves the gate 0 throughout.
    float* buffer = module.Buffer(kGate);
    for (int32_t i = 0; i < module.Options().block_size; ++i) buffer[i] = i < from ? 0.0f : gate;
}

TEST(Ovenda, Description)
{
    const auto& description = Library().Description();
    EXPECT_EQ(description.name, "ovenda");
    EXPECT_EQ(description.id, "zn ovenda");
    EXPECT_EQ(description.kit_version, 2120);
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(description.about.rfind("ovenda by ", 0), 0u);
    EXPECT_EQ(description.about.substr(description.about.size() - 2), "\n\n");
    EXPECT_EQ(Library().MakeModule(0, 2, &ModuleInstance::HostCallback, nullptr), nullptr);

    auto module = MakeEnvelope();
    // clang-format off
    const vorla::test::ExpectedPin expected[] = {
        {"gate", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"a", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"d", DR_IN, DT_FSAMPLE, "6.6", nullptr},
        {"s", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"r", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"amp", DR_IN, DT_FSAMPLE, "10", nullptr},
        {"out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    };
    // clang-format on
    vorla::test::ExpectPins(module->Pins(), expected);
}

// The gate is never filled here, so it stays at 0, and four blocks of 256 samples must all be
// exact zeros.
TEST(Ovenda, SilentWithoutGate)
{
    auto module = MakeEnvelope(256);
    for (int32_t block = 0; block < 4; ++block) {
        module->RunBlock(256);
        for (float sample : vorla::test::Take(*module, kOut, 256)) ASSERT_EQ(sample, 0.0f);
    }
}

TEST(Ovenda, AttackRisesGeometricallyAndDecayStartsAtOne)
{
    auto module = MakeEnvelope();
    vorla::test::Fill(*module, kAttack, 0.0f);
    vorla::test::Fill(*module, kAmp, 1.0f);
    vorla::test::Fill(*module, kSustain, 0.5f);
    GateStep(*module, 10, 1.0f);  // the inputs were read at sample 0
    module->RunBlock(1024);
    const float* out = module->Buffer(kOut);
    // The model output is 1.02 minus a gap that starts at 1.02 and is multiplied by f each sample.
    // The attack ends once the gap is 0.02 or less, where the output would reach 1.0.
    const double f = Factor(0.0f);
    double level = 1.02;
    int32_t i = 10;
    // Each attack sample must equal the float-rounded model exactly and stay below 1. The loop
    // leaves i at the first sample whose gap is no longer above 0.02.
    for (; level > 0.02; ++i) {
        ASSERT_EQ(out[i], static_cast<float>(1.02 - level)) << "sample " << i;
        ASSERT_LT(out[i], 1.0f);
        level *= f;
    }
    // Reaching the peak switches to decay, whose first sample is exactly 1.0 and the next already
    // lower.
    EXPECT_EQ(out[i], 1.0f) << "first decay sample";
    EXPECT_LT(out[i + 1], 1.0f);
    // From 1.02 down to 0.02 at 0.01 per 9.84 ms: about 371 samples at 44100 Hz.
    EXPECT_NEAR(i - 10, 371, 2);
}

TEST(Ovenda, GateHighOnTheFirstSamplePlaysANote)
{
    // The gate is high from the very first sample with no 0 before it. The output must still reach
    // the peak 1.0 and then hold at sustain.
    auto module = MakeEnvelope();
    vorla::test::Fill(*module, kSustain, 0.5f);
    vorla::test::Fill(*module, kGate, 1.0f);
    const std::vector<float> out = vorla::test::Render(*module, kOut, 8);
    float peak = 0.0f;
    for (float sample : out) peak = std::max(peak, sample);
    EXPECT_EQ(peak, 1.0f);
    // Held at the sustain level, not fallen silent.
    EXPECT_EQ(out.back(), 0.5f);
}

struct SustainCase {
    float input;
    float held;  // output while sustaining, with amp 1
};

TEST(Ovenda, SustainIsClamped)
{
    // The held output is the sustain input clamped into [0, 1]: 1.5 gives 1, -0.2 gives 0, and
    // 0.25 stays.
    for (SustainCase c : {SustainCase{1.5f, 1.0f}, SustainCase{-0.2f, 0.0f}, SustainCase{0.25f, 0.25f}}) {
        auto module = MakeEnvelope();
        vorla::test::Fill(*module, kSustain, c.input);
        vorla::test::Fill(*module, kDecay, 0.0f);
        // The first block raises the gate at sample 1 with decay 0. The next render keeps it high,
        // so its last sample is in sustain.
        GateStep(*module, 1, 1.0f);
        module->RunBlock(1024);
        vorla::test::Fill(*module, kGate, 1.0f);
        const std::vector<float> out = vorla::test::Render(*module, kOut, 3);
        EXPECT_EQ(out.back(), c.held) << c.input;
    }
}

TEST(Ovenda, ZeroSustainEndsInIdleWhileTheGateIsHigh)
{
    auto module = MakeEnvelope();
    // Decay 0 with the sustain pin at its default 0: the decay reaches 0 within two blocks
    // although the gate stays high.
    vorla::test::Fill(*module, kDecay, 0.0f);
    GateStep(*module, 1, 1.0f);
    module->RunBlock(1024);
    vorla::test::Fill(*module, kGate, 1.0f);
    module->RunBlock(1024);
    EXPECT_EQ(module->Buffer(kOut)[1023], 0.0f);
    // The falling edge then does nothing.
    vorla::test::Fill(*module, kGate, 0.0f);
    module->RunBlock(1024);
    for (float sample : vorla::test::Take(*module, kOut, 1024)) ASSERT_EQ(sample, 0.0f);
}

TEST(Ovenda, RetriggerAndReleaseContinueWithoutAStep)
{
    // Attack and release are both 0.2, so both factors are equal. They are named apart for the two
    // phases.
    auto module = MakeEnvelope(64);
    vorla::test::Fill(*module, kSustain, 0.6f);
    vorla::test::Fill(*module, kAttack, 0.2f);
    vorla::test::Fill(*module, kRelease, 0.2f);
    const double attack = Factor(0.2f);
    const double release = Factor(0.2f);

    // Gate high for 10 blocks, falling in the middle of the attack.
    vorla::test::Fill(*module, kGate, 1.0f);
    module->RunBlock(64);
    // A `from` of 64 clears the whole gate buffer. Samples 0 to 30 are then set high, so the gate
    // falls between samples 30 and 31.
    GateStep(*module, 64, 1.0f);
    module->Buffer(kGate)[30] = 1.0f;
    for (int32_t i = 0; i < 30; ++i) module->Buffer(kGate)[i] = 1.0f;
    module->RunBlock(64);
    const float* out = module->Buffer(kOut);
    // The release's first output is the level the attack reached, then it falls.
    EXPECT_NEAR(out[31], out[30] + (out[30] - out[29]), 2e-3f);
    EXPECT_LT(out[32], out[31]);
    // After its first sample, each release sample is the previous one times the release factor, a
    // geometric fall toward 0.
    EXPECT_NEAR(out[32] / out[31], release, 1e-6);

    // Rising again in the release: the attack starts from the release output.
    GateStep(*module, 20, 1.0f);
    module->RunBlock(64);
    // Sample 20 is still one release step, so the new attack shows from sample 21. This is one
    // sample after the edge, as with the falling edge at 31.
    EXPECT_NEAR(out[20], out[19] * release, 1e-6);
    EXPECT_GT(out[21], out[20]);
    // The gap to 1.02 shrinks from 1.02 - out[20] by exactly the attack factor, so the attack
    // starts from the release level without a jump.
    EXPECT_NEAR((1.02 - out[21]) / (1.02 - out[20]), attack, 1e-5);
}

TEST(Ovenda, DecayChangeTakesEffectWithinFourSamples)
{
    auto module = MakeEnvelope(2048);
    vorla::test::Fill(*module, kSustain, 0.0f);
    vorla::test::Fill(*module, kDecay, 0.66f);
    GateStep(*module, 1, 1.0f);
    // With attack 0 the attack ends after about 371 samples, so sample 599 lies in the decay. The
    // 2048 block size allows this 600-sample call.
    module->RunBlock(600);  // through the attack into the decay
    const float* out = module->Buffer(kOut);
    // slow is the per-sample decay ratio at input 0.66. The smaller input 0.1 falls faster, so its
    // ratio is smaller.
    const float slow = out[599] / out[598];
    vorla::test::Fill(*module, kDecay, 0.1f);
    module->RunBlock(16);
    int32_t changed_at = -1;
    // The first ratio in the new call that is below slow by more than 1e-4 marks where the new
    // decay applies. It must lie within samples 1 to 4.
    for (int32_t i = 1; i < 16 && changed_at < 0; ++i)
        if (out[i] / out[i - 1] < slow - 1e-4f) changed_at = i;
    EXPECT_GE(changed_at, 0);
    EXPECT_LE(changed_at, 4);
}

// The calls the host received, of the opcodes that tell the sleep cycle.
std::vector<int32_t> SleepCalls(const vorla::test::CallLog& module)
{
    std::vector<int32_t> calls;
    for (const auto& call : module.Calls()) {
        // Pin status reports are stored as 100 plus the status, so they share one list with the
        // opcodes in the order they were received.
        if (call.opcode == HOST_PIN_STATUS) calls.push_back(100 + call.value);
        if (call.opcode == HOST_PROCESS_CHANGED || call.opcode == HOST_SLEEP) calls.push_back(call.opcode);
    }
    return calls;
}

TEST(Ovenda, SleepCycleWithFullBlocks)
{
    auto module = MakeEnvelope(256);
    // Opening alone reports a process change and a streaming output.
    EXPECT_EQ(SleepCalls(*module), (std::vector<int32_t>{HOST_PROCESS_CHANGED, 100 + STATUS_STREAMING}));
    module->ClearCalls();
    module->RunBlock(256);
    EXPECT_TRUE(SleepCalls(*module).empty());
    module->RunBlock(256);
    // The first full block reports nothing. The second reports the output changed once and
    // installs another process.
    EXPECT_EQ(SleepCalls(*module), (std::vector<int32_t>{100 + STATUS_CHANGED_ONCE, HOST_PROCESS_CHANGED}));
    module->ClearCalls();
    module->RunBlock(256);
    // The third full block reports the output settled and asks to sleep.
    EXPECT_EQ(SleepCalls(*module), (std::vector<int32_t>{100 + STATUS_CHANGED_ONCE, HOST_SLEEP}));
    EXPECT_TRUE(module->Asleep());

    // Asleep, the module is not processed: its output keeps its last values.
    module->ClearCalls();
    module->RunBlock(256);
    EXPECT_TRUE(module->Calls().empty());

    // Any input status change wakes it, with one process change back to the
    // envelope process; a second change finds it installed already.
    module->SetInputStatus(kRelease, STATUS_CHANGED_ONCE);
    module->SetInputStatus(kAmp, STATUS_CHANGED_ONCE);
    module->DeliverDueEvents();
    EXPECT_FALSE(module->Asleep());
    EXPECT_EQ(SleepCalls(*module),
              (std::vector<int32_t>{100 + STATUS_STREAMING, HOST_PROCESS_CHANGED, 100 + STATUS_STREAMING}));
}

TEST(Ovenda, ShortCallsNeverSleepButReportSettled)
{
    auto module = MakeEnvelope(1024);
    // Twelve calls of 100 samples, each shorter than the 1024 block size.
    for (int32_t call = 0; call < 12; ++call) module->RunBlock(100);
    EXPECT_EQ(module->CallCount(HOST_SLEEP), 0);
    // Every idle call from the second on reports the output settled.
    EXPECT_EQ(module->CallCount(HOST_PIN_STATUS), 1 + 11);
}

TEST(Ovenda, StatusChangeWakesAndReinstalls)
{
    auto module = MakeEnvelope(64);
    // Three full 64-sample blocks take the module through the cycle shown above into sleep.
    for (int32_t i = 0; i < 3; ++i) module->RunBlock(64);
    ASSERT_TRUE(module->Asleep());
    // A gate that rose while asleep is seen once the status event arrives.
    vorla::test::Fill(*module, kGate, 1.0f);
    vorla::test::Fill(*module, kSustain, 0.5f);
    vorla::test::Fill(*module, kDecay, 0.0f);
    // Only this status change wakes it. The inputs written while it slept are read afterwards.
    module->SetInputStatus(kGate, STATUS_CHANGED_ONCE);
    const std::vector<float> out = vorla::test::Render(*module, kOut, 40);
    EXPECT_EQ(out.back(), 0.5f);
}

TEST(Ovenda, HostileInputsDoNotPoisonTheEnvelope)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each hostile value gets a fresh module: NaN, both infinities, huge magnitudes, and 1e-40,
    // which is a subnormal float.
    for (float hostile : {nan, inf, -inf, 1e30f, -1e30f, 1e-40f}) {
        auto module = MakeEnvelope(64);
        for (int32_t pin = kGate; pin <= kAmp; ++pin) {
            vorla::test::Fill(*module, pin, hostile);
            module->SetInputStatus(pin, STATUS_STREAMING);
        }
        for (int32_t b = 0; b < 8; ++b) {
            // Only sample 0 of the gate alternates between 1 and 0 per block. The rest of the gate
            // buffer keeps the hostile value.
            module->Buffer(kGate)[0] = b % 2 == 0 ? 1.0f : 0.0f;
            module->RunBlock(64);
        }
        // Ordinary inputs and a gate cycle bring finite output back.
        vorla::test::Fill(*module, kAttack, 0.0f);
        vorla::test::Fill(*module, kDecay, 0.3f);
        vorla::test::Fill(*module, kSustain, 0.5f);
        vorla::test::Fill(*module, kRelease, 0.0f);
        vorla::test::Fill(*module, kAmp, 1.0f);
        // One block with the gate at 0 comes first, so the following high gate is a rising edge.
        // The status change wakes the module if it slept.
        vorla::test::Fill(*module, kGate, 0.0f);
        module->RunBlock(64);
        vorla::test::Fill(*module, kGate, 1.0f);
        module->SetInputStatus(kGate, STATUS_CHANGED_ONCE);
        const std::vector<float> out = vorla::test::Render(*module, kOut, 64);
        EXPECT_TRUE(vorla::test::AllFinite(out)) << hostile;
        EXPECT_EQ(out.back(), 0.5f) << hostile;
    }
}

}  // namespace
