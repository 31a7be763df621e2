// Hostile input through the LV2 entry points: every port of every plug-in at
// the hostile-input driver's values (NaN, infinities, extreme and subnormal
// magnitudes, every threshold the modules compare with), runs of 0 frames and
// MIDI garbage; then the driver's recovery check on ordinary input; and no
// allocation in run throughout.
#include <gtest/gtest.h>

#include <cmath>

#include "allocation_counter.h"
#include "hostile_values.h"
#include "lilv_host.h"
#include "module_driver.h"
#include "module_profile.h"
#include "panel_message.h"
#include "port_map.h"
#include "vorla_abi.h"

namespace {

using vorla::reliability::HostileValues;
using vorla::reliability::ModuleDriver;
using vorla::reliability::ModuleNames;
using vorla::reliability::ProfileOf;
using vorla::test::LilvHost;

constexpr uint32_t kBlock = 512;

const std::vector<std::vector<uint8_t>>& MidiGarbage()
{
    static const std::vector<std::vector<uint8_t>> garbage = {{60, 100},
                                                              {0x90, 60},
                                                              {0x90},
                                                              {0x90, 200, 100},
                                                              {0x90, 60, 0xFF},
                                                              {0xF0, 0x7E, 0x7F, 0xF7},
                                                              {0xB0, 123, 0},
                                                              {0x90, 127, 127},
                                                              {0x80, 0, 0},
                                                              {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                                              {}};
    return garbage;
}

// Every control and signal input at `value`; MIDI garbage and notes at both
// ends of the run and past it.
void Hostile(LilvHost& host, float value, size_t round)
{
    for (const std::string& symbol : host.ControlInputs()) host.Control(symbol) = value;
    for (const std::string& symbol : host.SignalInputs()) std::fill_n(host.Signal(symbol), kBlock, value);
    if (host.Has("midi_in")) {
        const auto& garbage = MidiGarbage();
        host.Note(0, garbage[round % garbage.size()]);
        host.Note(static_cast<int64_t>(kBlock) - 1, {0x90, static_cast<uint8_t>(round % 128), 100});
        host.Note(-5, {0x80, static_cast<uint8_t>((round + 1) % 128), 0});
        host.Note(static_cast<int64_t>(kBlock) * 3, garbage[(round + 3) % garbage.size()]);
    }
    // The scope's panel answers now and then, sometimes with bytes it should not send.
    if (host.Has(VORLA_LV2_PANEL_IN_SYMBOL) && round % 2 == 0)
        host.PanelMessage(0, static_cast<uint32_t>(VORLA_TAG('a', 'c', 'k', 0)), std::vector<uint8_t>(round % 5, 0xFF));
}

// The driver's recovery, through the ports: knobs at their ordinary values,
// signals at 0 (the profile's ordinary inputs on their signals), a rising edge
// on the trigger's signal, then ModuleDriver::kRecoveryFrames samples and a
// run whose every output sample must be finite.
std::string Recover(LilvHost& host, const std::string& module, const std::map<std::string, float>& defaults)
{
    const auto profile = ProfileOf(module);
    for (const auto& [symbol, value] : defaults) host.Control(symbol) = value;
    for (const std::string& symbol : host.SignalInputs()) std::fill_n(host.Signal(symbol), kBlock, 0.0f);
    for (const auto& [pin, value] : profile.ordinary) {
        host.Control(vorla::lv2::SymbolOf(pin)) = 0.0f;
        std::fill_n(host.Signal(vorla::lv2::SymbolOf(pin) + "_signal"), kBlock, value);
    }
    host.Note(0, {0xB0, 123, 0});
    host.Run(kBlock);
    if (!profile.trigger.empty()) std::fill_n(host.Signal(profile.trigger + "_signal"), kBlock, 1.0f);
    for (int32_t n = 0; n < ModuleDriver::kRecoveryFrames; n += static_cast<int32_t>(kBlock)) host.Run(kBlock);
    host.Run(kBlock);
    for (const std::string& symbol : host.AudioOutputs())
        for (uint32_t i = 0; i < kBlock; ++i)
            if (!std::isfinite(host.Output(symbol)[i]))
                return symbol + " is not finite at sample " + std::to_string(i) + " of ordinary input";
    return {};
}

class EveryPlugin : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryPlugin, HostileInputThenRecoveryWithoutAllocation)
{
    const std::string module = GetParam();
    LilvHost host(module, 44100.0, 256);
    std::map<std::string, float> defaults;
    for (const std::string& symbol : host.ControlInputs()) defaults[symbol] = host.Control(symbol);
    host.Activate();
    host.Run(kBlock);

    const auto& values = HostileValues();
    for (size_t round = 0; round < values.size(); ++round) {
        Hostile(host, values[round], round);
        vorla::test::StartCountingAllocations();
        host.Run(round % 3 == 0 ? 0 : kBlock - static_cast<uint32_t>(round % 7));
        host.Run(kBlock);
        const long allocations = vorla::test::StopCountingAllocations().allocations;
        ASSERT_EQ(allocations, 0) << module << " allocated in run with input " << values[round];
    }
    EXPECT_EQ(Recover(host, module, defaults), "") << module;
}

INSTANTIATE_TEST_SUITE_P(Lv2, EveryPlugin, ::testing::ValuesIn(ModuleNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
