// The module kit through its binary interface, on both kit variants, with the
// probe module that records what the kit does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "call_log.h"
#include "death_regex.h"
#include "host_error.h"
#include "module_instance.h"
#include "plugin_path.h"
#include "probe_state.h"

using vorla::host::InstanceOptions;
using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;
using vorla::test::LoggedInstance;

namespace {

// Same loading as the panel fixture. SetUp also turns off value reading in the status hook and
// describes three audio pins with variables. A failed ASSERT in SetUp ends the test before its
// body runs.
class KitTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        m_library =
            std::make_unique<ModuleLibrary>(vorla::test::TestPluginPath("kitprobe" + std::to_string(GetParam())));
        auto state = reinterpret_cast<ProbeStateFn>(m_library->Symbol("probeState"));
        ASSERT_NE(state, nullptr);
        m_state = state();
        std::memset(m_state, 0, sizeof *m_state);
        // OnPinStatus reads a value only when this index is zero or more.
        m_state->read_value_pin = -1;
        Describe(3, DT_FSAMPLE);
    }

    // The probe describes `count` pins of one datatype, each with a variable.
    void Describe(int32_t count, int32_t datatype)
    {
        // Every slot up to kProbeMaxPins is set, not just `count`. A test that later raises
        // described_pins therefore gets consistent descriptions. Directions are left as the
        // clearing in SetUp set them.
        m_state->described_pins = count;
        for (int32_t i = 0; i < kProbeMaxPins; ++i) {
            m_state->datatype[i] = datatype;
            m_state->with_variable[i] = 1;
            m_state->flags[i] = 0;
        }
    }

    std::unique_ptr<LoggedInstance> Make(int32_t pin_count = -1)
    {
        InstanceOptions options;
        options.announce_inputs = false;
        options.pin_count = pin_count;
        options.block_size = 64;
        // LoggedInstance records each host call, which is what Calls and CallCount read back.
        return std::make_unique<LoggedInstance>(*m_library, options);
    }

    void Notify(ModuleInstance& module, int32_t action, int32_t index = 0)
    {
        // The probe's OnNotify reads this action when it runs, so it must be set before MOD_NOTIFY
        // is sent.
        m_state->notify_action = action;
        module.Dispatch(MOD_NOTIFY, index);
    }

    bool Is2230() const { return GetParam() == 2230; }

    std::unique_ptr<ModuleLibrary> m_library;
    ProbeState* m_state = nullptr;
};

TEST_P(KitTest, PropertiesAnswerIndexZeroOnly)
{
    // The sentinel values show which fields a call writes. kit_version starts at -5 and
    // module_flags at 77.
    ModuleProperties properties{};
    properties.kit_version = -5;
    properties.module_flags = 77;
    EXPECT_EQ(m_library->GetModuleProperties(1, &properties), 0);
    EXPECT_EQ(m_library->GetModuleProperties(-1, &properties), 0);
    // Kit 2120 stamps its version whatever the index; kit 2230 writes nothing.
    EXPECT_EQ(properties.kit_version, Is2230() ? -5 : 2120);
    // Neither refused call wrote a name, so it keeps the null from zero initialisation.
    EXPECT_EQ(properties.name, nullptr);

    EXPECT_EQ(m_library->GetModuleProperties(0, &properties), 1);
    EXPECT_STREQ(properties.name, "probe");
    EXPECT_STREQ(properties.id, "zn probe");
    EXPECT_EQ(properties.kit_version, GetParam());
    EXPECT_EQ(properties.module_flags, 77);  // not written by this module
    EXPECT_EQ(m_library->Description().kit_version, GetParam());
}

TEST_P(KitTest, MakeModuleServesIndexZeroAndKnownTypes)
{
    // Only index 0 is served, and only types 1 (module) and 2 (panel). Index 1, index -1, type 0
    // and type 3 all give null.
    EXPECT_EQ(m_library->MakeModule(1, 1, &ModuleInstance::HostCallback, nullptr), nullptr);
    EXPECT_EQ(m_library->MakeModule(-1, 1, &ModuleInstance::HostCallback, nullptr), nullptr);
    EXPECT_EQ(m_library->MakeModule(0, 0, &ModuleInstance::HostCallback, nullptr), nullptr);
    EXPECT_EQ(m_library->MakeModule(0, 3, &ModuleInstance::HostCallback, nullptr), nullptr);
}

TEST_P(KitTest, FreshRecordsAreIndependent)
{
    int host_a = 0, host_b = 0;
    // Both records are made with no callback. Each must keep its own host value.
    auto* a = static_cast<ModuleRecord*>(m_library->MakeModule(0, 1, nullptr, &host_a));
    auto* b = static_cast<ModuleRecord*>(m_library->MakeModule(0, 1, nullptr, &host_b));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->object, b->object);
    for (ModuleRecord* record : {a, b}) {
        EXPECT_EQ(record->magic, 0x12345678);
        EXPECT_EQ(record->version, 1);
        EXPECT_EQ(record->spare, 0);
        EXPECT_NE(record->dispatcher, nullptr);
        EXPECT_NE(record->event_entry, nullptr);
        EXPECT_NE(record->process, nullptr);
        for (uint8_t byte : record->reserved) EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(a->host_value, &host_a);
    EXPECT_EQ(b->host_value, &host_b);
    // The fresh process entry does nothing, even with no callback.
    a->process(a->object, 0, 16);
    EXPECT_EQ(m_state->process_a_calls, 0);
    // MOD_CLOSE answers 1 and deletes the module object. The probe destructor counts two
    // deletions.
    EXPECT_EQ(a->dispatcher(a, MOD_CLOSE, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(b->dispatcher(b, MOD_CLOSE, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(m_state->destroyed, 2);
}

TEST_P(KitTest, OpenInstallsTheProcessAndTellsTheHost)
{
    auto module = Make();
    const VorlaProcessEntry fresh = module->Record()->process;
    // The probe's Open installs ProcessA. This replaces the fresh entry and reports
    // HOST_PROCESS_CHANGED to the host once.
    module->Open();
    EXPECT_NE(module->Record()->process, fresh);
    EXPECT_EQ(module->CallCount(HOST_PROCESS_CHANGED), 1);
    module->RunBlock(10);
    EXPECT_EQ(m_state->process_a_calls, 1);
    EXPECT_EQ(m_state->last_count, 10);
}

TEST_P(KitTest, DispatcherAnswers)
{
    auto module = Make();
    // Unhandled opcodes, including negative ones, answer 0.
    for (int32_t opcode : {4, 5, 9, 11, 14, 40, -3}) EXPECT_EQ(module->Dispatch(opcode), 0) << opcode;
    VorlaPinProperties properties{};
    // With three pins described, index 2 is answered and index 3 is refused. A null properties
    // pointer is refused too.
    EXPECT_EQ(module->Dispatch(MOD_GET_PIN_PROPERTIES, 2, 0, &properties), 1);
    EXPECT_EQ(module->Dispatch(MOD_GET_PIN_PROPERTIES, 3, 0, &properties), 0);
    EXPECT_EQ(module->Dispatch(MOD_GET_PIN_PROPERTIES, 0, 0, nullptr), 0);

    // The rate travels in opt, the block size in value.
    module->Dispatch(MOD_SAMPLE_RATE, 0, 22050, nullptr, 48000.0f);
    // The index 99 and the float 7.0 are ignored. Open then sees rate 48000 and block size 256.
    module->Dispatch(MOD_BLOCK_SIZE, 99, 256, nullptr, 7.0f);
    module->Dispatch(MOD_OPEN);
    EXPECT_EQ(m_state->open_sample_rate, 48000.0f);
    EXPECT_EQ(m_state->open_block_size, 256);
}

TEST_P(KitTest, DefaultRateAndBlockSize)
{
    InstanceOptions options;
    options.send_rate_and_size = false;
    ModuleInstance module(*m_library, options);
    module.Open();
    EXPECT_EQ(m_state->open_sample_rate, 44100.0f);
    uint32_t bits;
    // The raw bytes are compared as well as the float value, so the exact bit pattern is pinned.
    std::memcpy(&bits, &m_state->open_sample_rate, 4);
    EXPECT_EQ(bits, 0x472C4400u);
    EXPECT_EQ(m_state->open_block_size, 1024);
}

TEST_P(KitTest, DescribeProcessDependsOnTheKit)
{
    auto module = Make();
    module->Open();
    const intptr_t answer = module->Dispatch(MOD_DESCRIBE_PROCESS);
    // Kit 2120 answers 0. Kit 2230 returns a descriptor whose process field holds the current
    // entry's bytes.
    if (!Is2230()) {
        EXPECT_EQ(answer, 0);
        return;
    }
    ASSERT_NE(answer, 0);
    const auto* descriptor = reinterpret_cast<const ProcessDescriptor*>(answer);
    EXPECT_EQ(descriptor->kind, 1);
    EXPECT_EQ(descriptor->size, 12);
    EXPECT_EQ(descriptor->reserved, 0);
    VorlaProcessEntry entry;
    // The entry is copied out byte by byte into a VorlaProcessEntry so it can be compared.
    std::memcpy(&entry, descriptor->process, sizeof entry);
    EXPECT_EQ(entry, module->Record()->process);
    // After switching to ProcessB, the descriptor follows the record's new entry.
    Notify(*module, kProbeInstallB);
    std::memcpy(&entry, reinterpret_cast<const ProcessDescriptor*>(module->Dispatch(MOD_DESCRIBE_PROCESS))->process,
                sizeof entry);
    EXPECT_EQ(entry, module->Record()->process);
}

TEST_P(KitTest, SetProcessTellsTheHostOnlyOfRealChanges)
{
    auto module = Make();
    module->Open();
    const VorlaProcessEntry a = module->Record()->process;
    module->ClearCalls();
    // Reinstalling the entry already in place adds no host call. Installing a different entry adds
    // one.
    Notify(*module, kProbeInstallA);
    EXPECT_EQ(module->CallCount(HOST_PROCESS_CHANGED), 1);  // only the one from open
    EXPECT_EQ(module->Record()->process, a);
    Notify(*module, kProbeInstallB);
    EXPECT_EQ(module->CallCount(HOST_PROCESS_CHANGED), 2);
    EXPECT_NE(module->Record()->process, a);
    // Only the newly installed ProcessB runs.
    module->RunBlock(5);
    EXPECT_EQ(m_state->process_b_calls, 1);
    EXPECT_EQ(m_state->process_a_calls, 0);
}

TEST_P(KitTest, FewerHostPinsThanDescriptions)
{
    Describe(5, DT_FSAMPLE);
    auto module = Make(3);
    module->Open();
    // Five descriptions but three host pins. Open asks descriptions 0 to 3, then 2 again, and all
    // five asks are logged.
    const int32_t expected[] = {0, 1, 2, 3, 2};
    ASSERT_EQ(m_state->asked_count, 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(m_state->asked[i], expected[i]);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(m_state->pins[i].bound);
        // These pins were described with a variable, so their variable points at the module's
        // array, not into the pin.
        EXPECT_FALSE(m_state->pins[i].own_storage);
    }
}

TEST_P(KitTest, RepeatableLastPin)
{
    Describe(3, DT_FSAMPLE);
    // The last description is a repeatable list pin. The host offering six pins turns slots 3 to 5
    // into copies of it.
    m_state->flags[2] = IO_REPEATABLE;
    m_state->datatype[2] = DT_LIST;
    auto module = Make(6);
    module->Open();
    for (int32_t i = 3; i < 6; ++i) {
        EXPECT_TRUE(m_state->pins[i].bound) << i;
        EXPECT_EQ(m_state->pins[i].index, i);
        EXPECT_EQ(m_state->pins[i].datatype, DT_LIST);
        // Each repeated pin keeps its value in its own storage, and the low 16 bits of that
        // storage start at zero.
        EXPECT_TRUE(m_state->pins[i].own_storage);
        EXPECT_EQ(m_state->pins[i].stored & 0xFFFF, 0);
    }
}

TEST_P(KitTest, NoHostPins)
{
    auto module = Make(0);
    module->Open();
    // With zero host pins the module has no pin array. Open asks description 0, then -1.
    EXPECT_TRUE(m_state->pins_null);
    ASSERT_EQ(m_state->asked_count, 2);
    EXPECT_EQ(m_state->asked[0], 0);
    EXPECT_EQ(m_state->asked[1], -1);
}

TEST_P(KitTest, NullHostCallbackOpensWithoutPins)
{
    auto* record = static_cast<ModuleRecord*>(m_library->MakeModule(0, 1, nullptr, nullptr));
    ASSERT_NE(record, nullptr);
    // With no callback there are no pins. Open still installs ProcessA, which then runs.
    record->dispatcher(record, MOD_OPEN, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(m_state->pins_null);
    record->process(record->object, 0, 4);
    EXPECT_EQ(m_state->process_a_calls, 1);
    record->dispatcher(record, MOD_CLOSE, 0, 0, nullptr, 0.0f);
}

// Binding by datatype, with and without a variable.
struct BindCase {
    int32_t datatype;
    bool with_variable;
    // Expected per kit: whether the pin's variable ends up non-null.
    bool bound_2120;  // the pin's variable is not null
    bool bound_2230;
};

// Eight descriptions with one case each. Datatype 3 without a variable binds on neither kit.
// DT_VALUE32_B without a variable binds only on 2230.
TEST_P(KitTest, BindingByDatatype)
{
    // clang-format off
    const BindCase cases[] = {
        {DT_LIST, false, true, true},     {DT_FLAG, false, true, true},   {DT_FSAMPLE, false, true, true},
        {DT_VALUE32, false, true, true},  {DT_VALUE32_B, false, false, true},
        {3, false, false, false},         {3, true, true, true},          {DT_FSAMPLE, true, true, true},
    };
    // clang-format on
    m_state->described_pins = 8;
    for (int32_t i = 0; i < 8; ++i) {
        m_state->datatype[i] = cases[i].datatype;
        m_state->with_variable[i] = cases[i].with_variable;
    }
    auto module = Make();
    module->Open();
    for (int32_t i = 0; i < 8; ++i) {
        const BindCase& c = cases[i];
        const bool bound = Is2230() ? c.bound_2230 : c.bound_2120;
        EXPECT_EQ(m_state->pins[i].variable != nullptr, bound) << "pin " << i;
        // A pin has its own storage exactly when it is bound but was described without a variable.
        EXPECT_EQ(m_state->pins[i].own_storage, bound && !c.with_variable) << "pin " << i;
        // Own storage of non-audio pins starts with a zero low byte. Audio storage instead holds a
        // buffer address, checked below.
        if (bound && !c.with_variable && c.datatype != DT_FSAMPLE) {
            EXPECT_EQ(m_state->pins[i].stored & 0xFF, 0);
        }
    }
    // An audio pin without a variable asks for its buffer once and keeps it.
    int64_t buffer_calls = 0;
    // Case 2 is the only audio pin without a variable; case 7 has one. So exactly one buffer
    // request is made, for index 2.
    for (const auto& call : module->Calls()) {
        if (call.opcode != HOST_GET_PIN_BUFFER) continue;
        ++buffer_calls;
        EXPECT_EQ(call.index, 2);
    }
    EXPECT_EQ(buffer_calls, 1);
    // The pin keeps the address the host handed out for pin 2.
    EXPECT_EQ(m_state->pins[2].stored, reinterpret_cast<intptr_t>(module->Buffer(2)));
}

TEST_P(KitTest, PanelOnlyDescriptionsBindNoModulePin)
{
    Describe(3, DT_FSAMPLE);
    // Description 1 is marked for panel communication only.
    m_state->flags[1] = IO_UI_COMMUNICATION;
    auto module = Make(3);
    module->Open();
    // On 2230 the panel-only description is skipped. Module pin 1 comes from description 2, and
    // slot 2 stays unbound. Kit 2120 binds all three.
    if (Is2230()) {
        // Descriptions 0 and 2 become module pins 0 and 1.
        EXPECT_TRUE(m_state->pins[0].bound);
        EXPECT_TRUE(m_state->pins[1].bound);
        EXPECT_EQ(m_state->pins[1].index, 1);
        EXPECT_FALSE(m_state->pins[2].bound);
    } else {
        for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(m_state->pins[i].bound);
    }
}

TEST_P(KitTest, StatusEventsReachThePin)
{
    auto module = Make();
    module->Open();
    module->SetInputStatus(1, STATUS_CHANGED_ONCE);
    module->SetInputStatus(0, STATUS_STREAMING);
    // Queued status changes reach OnPinStatus in the order they were set.
    module->DeliverDueEvents();
    ASSERT_EQ(m_state->status_calls, 2);
    EXPECT_EQ(m_state->status_pin[0], 1);
    EXPECT_EQ(m_state->status_seen[0], STATUS_CHANGED_ONCE);
    EXPECT_EQ(m_state->status_pin[1], 0);
    Notify(*module, kProbeSnapshotPins);
    // After delivery, the one-time change has reverted to still, while streaming persists.
    EXPECT_EQ(m_state->pins[1].status, STATUS_STILL);      // a one-time change is over
    EXPECT_EQ(m_state->pins[0].status, STATUS_STREAMING);  // streaming stays

    // A pin index the module does not have is ignored.
    HostEvent event{};
    // The kit asserts that an event's stamp equals the sample clock, so the event is stamped with
    // the module's current clock.
    event.time_stamp = static_cast<int32_t>(module->Clock());
    event.kind = EV_PIN_STATUS;
    event.value = STATUS_STREAMING;
    // Pin 57 is beyond the three described pins, so no status hook runs.
    event.data = 57;
    module->DeliverEvent(event);
    EXPECT_EQ(m_state->status_calls, 2);
}

TEST_P(KitTest, TransmitStatusMakesExactlyOneHostCall)
{
    Describe(7, DT_FSAMPLE);
    auto module = Make();
    module->Open();
    module->ClearCalls();
    m_state->action_pin = 6;
    // TransmitStatus(1234, 2) gives one HOST_PIN_STATUS call. The first argument goes to ptr and
    // the second to value.
    Notify(*module, kProbeTransmit);
    ASSERT_EQ(module->Calls().size(), 1u);
    const auto& call = module->Calls()[0];
    EXPECT_EQ(call.opcode, HOST_PIN_STATUS);
    EXPECT_EQ(call.index, 6);
    EXPECT_EQ(call.value, 2);
    EXPECT_EQ(call.ptr, 1234);
}

// Also where the block straddles the wraps of the module's 32-bit clock (at
// 2^31 it turns negative, at 2^32 it is 0 again): the event comes at its
// sample and the input is read there.
TEST_P(KitTest, CurrentValueReadsAtTheEventClock)
{
    // The starts are 1000, 2^31-3, 2^32-3 and 5·2^32-1. For 2^31-3, the event at +3 falls exactly
    // where the 32-bit clock turns negative.
    for (const int64_t start :
         {int64_t{1000}, (int64_t{1} << 31) - 3, (int64_t{1} << 32) - 3, (int64_t{5} << 32) - 1}) {
        // The probe state persists across iterations, so these counters are reset per block.
        m_state->status_calls = 0;
        m_state->process_a_calls = 0;
        auto module = Make();
        module->Open();
        module->SetClock(start);
        float* buffer = module->Buffer(0);
        // Sample i holds i·0.5, so the event's sample 3 reads 1.5.
        for (int32_t i = 0; i < 16; ++i) buffer[i] = static_cast<float>(i) * 0.5f;
        m_state->read_value_pin = 0;
        // The status event is set on pin 1, three samples into the block.
        module->SetInputStatus(1, STATUS_STREAMING, start + 3);
        module->RunBlock(16);
        EXPECT_EQ(m_state->status_calls, 1) << "block from " << start;
        EXPECT_EQ(m_state->current_value, 1.5f) << "block from " << start;
        // The block was split around the event.
        EXPECT_EQ(m_state->process_a_calls, 2) << "block from " << start;
        EXPECT_EQ(m_state->last_offset, 3) << "block from " << start;
        EXPECT_EQ(m_state->last_count, 13) << "block from " << start;
        // The host clock keeps counting in 64 bits past the wraps.
        EXPECT_EQ(module->Clock(), start + 16);
    }
}

TEST_P(KitTest, EventKinds)
{
    auto module = Make();
    module->Open();
    HostEvent event{};
    event.time_stamp = static_cast<int32_t>(module->Clock());
    // The ignored kind and unknown kinds 99 and -1 reach no hook.
    for (int32_t kind : {int32_t{EV_IGNORED}, int32_t{99}, int32_t{-1}}) {
        event.kind = kind;
        module->DeliverEvent(event);
    }
    EXPECT_EQ(m_state->status_calls + m_state->message_calls + m_state->call_entry_calls, 0);
    event.kind = EV_MESSAGE;
    module->DeliverEvent(event);
    EXPECT_EQ(m_state->message_calls, 1);
    event.kind = EV_CALL;
    // EV_CALL carries an entry address in data. The probe's constructor stored the entry for
    // Module::Called there.
    event.data = reinterpret_cast<intptr_t>(m_state->call_entry);
    module->DeliverEvent(event);
    EXPECT_EQ(m_state->call_entry_calls, 1);
}

TEST_P(KitTest, NotifyWithIndex)
{
    auto module = Make();
    module->Open();
    Notify(*module, kProbeSnapshotPins, 5);
    EXPECT_EQ(m_state->notify_calls, 1);
    // Index 5 reaches OnNotify on both kits, but reaches OnNotifyIndex only on 2230.
    EXPECT_EQ(m_state->notify_index_calls, Is2230() ? 1 : 0);
    if (Is2230()) {
        EXPECT_EQ(m_state->notify_index_last, 5);
    }
    Notify(*module, kProbeSnapshotPins, 0);
    // Index 0 does not reach OnNotifyIndex on either kit.
    EXPECT_EQ(m_state->notify_index_calls, Is2230() ? 1 : 0);
}

// Broken preconditions end the program with the kit's message.
using KitDeathTest = KitTest;

TEST_P(KitDeathTest, AssertionsEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string base =
        "Assertion failed: false, file \\.\\.\\\\vorla_sdk2\\\\vorlamodule_base, line " VORLA_RE_DIGITS;
    // Each death statement makes its own instance, because it runs in a separate process. Opcodes
    // 7 and 10 hit the kit's assert(false).
    EXPECT_DEATH(
        {
            auto module = Make();
            module->Dispatch(7);
        },
        base);
    EXPECT_DEATH(
        {
            auto module = Make();
            module->Dispatch(10);
        },
        base);
    // The instance is opened, then an event stamped 5, not the current sample clock, is fed
    // straight to the event entry.
    EXPECT_DEATH(
        {
            auto module = Make();
            module->Open();
            HostEvent event{};
            event.time_stamp = 5;
            module->Record()->event_entry(module->Record()->object, &event);
        },
        "Assertion failed: e->time_stamp == SampleClock\\(\\), file \\.\\.\\\\vorla_sdk2\\\\vorlamodule_base");
    // GetPin before Open asserts, because there is no pin array yet.
    EXPECT_DEATH(
        {
            auto module = Make();
            Notify(*module, kProbeGetPin);
        },
        "Assertion failed: m_pins != 0, file \\.\\.\\\\vorla_sdk2\\\\vorlamodule_base");
    // CurrentValue on a list pin asserts that the pin is audio.
    EXPECT_DEATH(
        {
            m_state->datatype[1] = DT_LIST;
            auto module = Make();
            module->Open();
            m_state->action_pin = 1;
            Notify(*module, kProbeCurrentValue);
        },
        "Assertion failed: m_datatype == DT_FSAMPLE, file \\.\\.\\\\vorla_sdk2\\\\vorlapin, line " VORLA_RE_DIGITS);
}

TEST_P(KitDeathTest, PatchStoreRuleOfKit2230)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An input pin flagged for patch storage, with neither exception flag set.
    m_state->flags[0] = IO_PATCH_STORE;
    m_state->direction[0] = DR_IN;
    if (!Is2230()) {
        auto module = Make();  // kit 2120 does not check
        // Kit 2120 accepts it and binds the usual three pins.
        EXPECT_EQ(module->Pins().size(), 3u);
        return;
    }
    // Kit 2230 asserts while the instance is being made.
    EXPECT_DEATH(Make(),
                 "Assertion failed: \\(\\(\\(VorlaPinProperties\\*\\)ptr\\)->flags & IO_PATCH_STORE\\) == 0 "
                 "\\|\\| .*IO_UI_COMMUNICATION\\) != 0, file");
    // Any one of the three exceptions makes the description acceptable.
    for (int32_t extra : {IO_PRIVATE, IO_UI_COMMUNICATION}) {
        m_state->flags[0] = IO_PATCH_STORE | extra;
        EXPECT_NO_THROW(Make());
    }
    m_state->flags[0] = IO_PATCH_STORE;
    m_state->direction[0] = DR_OUT;
    EXPECT_NO_THROW(Make());
}

INSTANTIATE_TEST_SUITE_P(BothKits, KitTest, ::testing::Values(2120, 2230));
INSTANTIATE_TEST_SUITE_P(BothKits, KitDeathTest, ::testing::Values(2120, 2230));

}  // namespace
