// Drives one module library (chosen when the fuzzer is built) with a random
// sequence of legitimate host calls whose input buffers hold hostile values,
// then checks that ordinary input brings every output back to finite values.
//
// Input: three header bytes (sample rate, block size, connected inputs), then
// operations, each one byte followed by its arguments (see Step).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "byte_reader.h"
#include "fuzz_target.h"
#include "hostile_values.h"
#include "module_driver.h"

namespace {

using vorla::reliability::ByteReader;
using vorla::reliability::DriverSettings;
using vorla::reliability::HostileValues;
using vorla::reliability::ModuleDriver;

// Used both for the driver's settings and for MOD_SAMPLE_RATE sent later.
constexpr float kSampleRates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f, 22050.0f, 8000.0f, 11025.0f, 88200.0f};
// Every length and offset below is taken modulo the block size plus one, so it stays within the
// buffers.
constexpr int32_t kBlockSizes[] = {1024, 256, 64, 1, 4096, 100, 2048, 7, 512, 102, 103, 32};
// Opcodes for Dispatch; open, close, 7 and 10 are left out, and -1, INT_MIN and INT_MAX are
// included.
constexpr int32_t kOpcodes[] = {MOD_SAMPLE_RATE,
                                MOD_BLOCK_SIZE,
                                4,
                                5,
                                MOD_GET_PIN_PROPERTIES,
                                MOD_NOTIFY,
                                9,
                                11,
                                MOD_PANEL_MESSAGE,
                                MOD_DESCRIBE_PROCESS,
                                14,
                                15,
                                16,
                                31,
                                64,
                                100,
                                -1,
                                INT_MIN,
                                INT_MAX};
// EV_CALL is left out of these kinds.
constexpr int32_t kEventKinds[] = {EV_MESSAGE, EV_IGNORED, 1, 3, 7, 20, 22, 99, -1, INT_MAX};
constexpr int32_t kPanelOpcodes[] = {GUI_OPEN,
                                     GUI_PAINT,
                                     GUI_POINTER_A,
                                     GUI_POINTER_B,
                                     GUI_POINTER_C,
                                     GUI_INDEXED_NOTICE,
                                     GUI_NOTICE_A,
                                     GUI_NOTICE_B,
                                     GUI_QUERY_FLAG,
                                     GUI_INDEX_A,
                                     GUI_INDEX_B,
                                     13,
                                     100,
                                     -1};
// Paint sizes including zero, negative and huge ones.
constexpr int32_t kSizes[] = {100, 0, -1, 1, 2, 101, 99, 3, -100, 4096, -4096, 1 << 20, INT_MAX, INT_MIN};
constexpr int32_t kTags[] = {VORLA_TAG('a', 'c', 'k', 0), VORLA_TAG('d', 'a', 't', 'a'), 0, -1};

constexpr int kMaxOperations = 400;
// Operations stop once 65536 samples have been processed.
constexpr int64_t kSampleBudget = 1 << 16;

// Set by LLVMFuzzerInitialize before any input is run.
const vorla::host::ModuleLibrary* g_library = nullptr;

// A hostile value from the table, or (rarely) any bit pattern.
float AnyValue(ByteReader& in)
{
    const auto& values = HostileValues();
    const uint8_t choice = in.Byte();
    return choice < values.size() ? values[choice] : in.Float();
}

// Writes the first BlockSize samples of one float input in one of six shapes; with no float inputs
// it returns after one byte.
void FillInput(ModuleDriver& driver, ByteReader& in)
{
    const auto& inputs = driver.FloatInputs();
    if (inputs.empty()) return;
    const int32_t pin = inputs[in.Byte() % inputs.size()];
    const int32_t n = driver.BlockSize();
    float* buffer = driver.Buffer(pin);
    switch (in.Byte() % 6) {
    case 0:
        driver.Fill(pin, AnyValue(in));
        break;
    case 1:
        driver.Fill(pin, driver.OrdinaryValue(pin));
        break;
    case 2: {  // a step inside the block
        const float before = AnyValue(in), after = AnyValue(in);
        // With at = 0 every sample is `after`, and with at = n every sample is `before`.
        const int32_t at = in.U16() % (n + 1);
        for (int32_t i = 0; i < n; ++i) buffer[i] = i < at ? before : after;
        break;
    }
    case 3: {  // a square wave: edges for gates and syncs
        const float low = AnyValue(in), high = AnyValue(in);
        // Half-periods of 1 to 256 samples: half = 2 gives low, low, high, high, and so on.
        const int32_t half = 1 + in.Byte();
        for (int32_t i = 0; i < n; ++i) buffer[i] = (i / half) % 2 == 0 ? low : high;
        break;
    }
    case 4: {  // a short cycle of values
        float cycle[8];
        // From 1 to 8 values, so the array of eight always suffices.
        const int32_t length = 1 + in.Byte() % 8;
        for (int32_t k = 0; k < length; ++k) cycle[k] = AnyValue(in);
        for (int32_t i = 0; i < n; ++i) buffer[i] = cycle[i % length];
        break;
    }
    default: {  // a ramp
        const float from = AnyValue(in), to = AnyValue(in);
        // The ramp stops short of `to`: with n = 4 the samples lie at fractions 0, 0.25, 0.5 and
        // 0.75. Every block size in the table is at least 1, so n is never 0.
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = from + (to - from) * (static_cast<float>(i) / static_cast<float>(n));
        break;
    }
    }
}

// Any input pin, float or list.
int32_t AnyInput(ModuleDriver& driver, ByteReader& in)
{
    // Float inputs come first, then lists; -1 when the module has neither.
    const auto& floats = driver.FloatInputs();
    const auto& lists = driver.ListPins();
    const size_t count = floats.size() + lists.size();
    if (count == 0) return -1;
    const size_t choice = in.Byte() % count;
    return choice < floats.size() ? floats[choice] : lists[choice - floats.size()];
}

// One operation; answers the samples it processed.
int64_t Step(ModuleDriver& driver, ByteReader& in)
{
    // Twelve cases, two of which fill an input, so fills are twice as likely as the rest.
    switch (in.Byte() % 12) {
    case 0:
    case 1:
        FillInput(driver, in);
        return 0;
    case 2: {
        const int32_t count = in.U16() % (driver.BlockSize() + 1);
        driver.RunBlock(count);
        return count;
    }
    case 3: {
        const int32_t offset = in.U16() % (driver.BlockSize() + 1);
        // The count is at most the block size minus the offset, so the piece ends inside the
        // buffers: with a block of 100 and offset 90 the count is 0 to 10.
        const int32_t count = in.U16() % (driver.BlockSize() - offset + 1);
        driver.ProcessPiece(offset, count);
        return count;
    }
    case 4: {
        const auto& lists = driver.ListPins();
        // Both bytes are read even without list pins, so the rest of the input decodes the same
        // either way.
        const uint8_t which = in.Byte();
        const uint8_t entry = in.Byte();
        if (!lists.empty()) driver.SetListEntry(lists[which % lists.size()], entry);
        return 0;
    }
    case 5: {
        const int32_t pin = AnyInput(driver, in);
        // Status from 0 to 2, read before the pin check for the same reason.
        const int32_t status = in.Byte() % 3;
        if (pin >= 0) driver.SendStatus(pin, status);
        return 0;
    }
    case 6: {
        const int32_t pin = AnyInput(driver, in);
        const int32_t status = in.Byte() % 3;
        const int32_t delay = in.U16();
        if (pin >= 0) driver.ScheduleStatus(pin, status, delay);
        return 0;
    }
    case 7: {
        const int32_t opcode = in.Pick(kOpcodes);
        if (opcode == MOD_SAMPLE_RATE) {
            driver.Dispatch(opcode, 0, 0, in.Pick(kSampleRates));
        } else if (opcode == MOD_BLOCK_SIZE) {
            // Any block size from 1 to 4096, not only the ones in the table.
            driver.Dispatch(opcode, 0, 1 + in.U16() % 4096, 0.0f);
        } else {
            const int32_t index = in.I32();
            const int32_t value = in.I32();
            driver.Dispatch(opcode, index, value, AnyValue(in));
        }
        return 0;
    }
    case 8: {
        const int32_t kind = in.Pick(kEventKinds);
        const int32_t value = in.I32();
        const auto short_value = static_cast<int16_t>(in.U16());
        driver.SendOtherEvent(kind, value, short_value, in.I32());
        return 0;
    }
    case 9: {
        // About 200 of 256 byte values take a size from the table; the rest take any 32-bit value.
        const int32_t width = in.Byte() < 200 ? in.Pick(kSizes) : in.I32();
        const int32_t height = in.Byte() < 200 ? in.Pick(kSizes) : in.I32();
        driver.Paint(width, height);
        return 0;
    }
    case 10: {
        const int32_t opcode = in.Pick(kPanelOpcodes);
        const int32_t index = in.I32();
        driver.PanelOpcode(opcode, index, in.I32());
        return 0;
    }
    default: {
        const int32_t tag = in.Byte() < 200 ? in.Pick(kTags) : in.I32();
        // From 0 to 1099 bytes.
        driver.PanelMessageToModule(tag, in.U16() % 1100);
        return 0;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_library = vorla::fuzz::LoadTargetOrAbort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    DriverSettings settings;
    settings.sample_rate = in.Pick(kSampleRates);
    settings.block_size = in.Pick(kBlockSizes);
    // Only one byte, so bit n answers for pin n and pins 8 and above always read as unconnected.
    settings.connected = in.Byte();
    ModuleDriver driver(*g_library, settings);

    int64_t samples = 0;
    for (int operation = 0; operation < kMaxOperations && !in.Empty() && samples < kSampleBudget; ++operation)
        samples += Step(driver, in);

    // Runs after every input; an empty text means every output ended finite.
    const std::string failure = driver.Recover();
    if (!failure.empty()) {
        std::fprintf(stderr, "%s does not recover from hostile input: %s\n", VORLA_FUZZ_MODULE, failure.c_str());
        std::abort();
    }
    return 0;
}
