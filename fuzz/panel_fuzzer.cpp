// Drives the panel of one module library (chosen when the fuzzer is built) with
// random module messages of the size the panel takes, random paint sizes
// (zero, negative and huge ones too) and its other opcodes.
//
// Input: operations, each one byte followed by its arguments (see Step).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "byte_reader.h"
#include "canvas.h"
#include "fuzz_target.h"
#include "hostile_values.h"
#include "module_driver.h"
#include "panel_instance.h"

namespace {

using vorla::reliability::ByteReader;
using vorla::reliability::HostileValues;

constexpr int32_t kSizes[] = {100, 0, -1, 1, 2, 101, 99, 3, -100, 4096, -4096, 1 << 20, INT_MAX, INT_MIN};
constexpr int32_t kTags[] = {VORLA_TAG('d', 'a', 't', 'a'), VORLA_TAG('a', 'c', 'k', 0), 0, -1};
// GUI_PAINT is left out because paints go through Paint with a canvas.
constexpr int32_t kPanelOpcodes[] = {GUI_OPEN,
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
constexpr int kMaxOperations = 200;
// The message's length in floats, the unit the shaping cases below write in.
constexpr size_t kFloats = VORLA_FUZZ_MESSAGE_BYTES / sizeof(float);

const vorla::host::ModuleLibrary* g_library = nullptr;

float AnyValue(ByteReader& in)
{
    const auto& values = HostileValues();
    const uint8_t choice = in.Byte();
    return choice < values.size() ? values[choice] : in.Float();
}

// Reshapes the shared message buffer and delivers it at the panel's size; the buffer carries over
// between calls, so the last case alters up to 15 entries of the previous message.
void SendMessage(vorla::host::PanelInstance& panel, ByteReader& in, std::vector<float>& message)
{
    const int32_t tag = in.Pick(kTags);
    switch (in.Byte() % 4) {
    case 0:  // raw bytes
        // The whole message from raw bytes, so any bit pattern may arrive, NaNs included.
        in.Bytes(reinterpret_cast<uint8_t*>(message.data()), VORLA_FUZZ_MESSAGE_BYTES);
        break;
    case 1: {  // one value everywhere
        const float value = AnyValue(in);
        std::fill(message.begin(), message.end(), value);
        break;
    }
    case 2: {  // a short cycle of values
        float cycle[8];
        // From 1 to 8 values, within the array of eight.
        const size_t length = 1 + in.Byte() % 8;
        for (size_t k = 0; k < length; ++k) cycle[k] = AnyValue(in);
        for (size_t i = 0; i < kFloats; ++i) message[i] = cycle[i % length];
        break;
    }
    default: {  // a few entries changed
        const int count = in.Byte() % 16;
        for (int k = 0; k < count; ++k) message[in.Byte() % kFloats] = AnyValue(in);
        break;
    }
    }
    // Always the full size the panel takes, whatever the tag.
    panel.DeliverModuleMessage(tag, VORLA_FUZZ_MESSAGE_BYTES, message.data());
}

void Step(vorla::host::PanelInstance& panel, const vorla::host::Canvas& canvas, ByteReader& in,
          std::vector<float>& message)
{
    switch (in.Byte() % 4) {
    case 0:
    case 1:
        SendMessage(panel, in, message);
        break;
    case 2: {
        const int32_t width = in.Byte() < 200 ? in.Pick(kSizes) : in.I32();
        const int32_t height = in.Byte() < 200 ? in.Pick(kSizes) : in.I32();
        // The canvas stays 128 by 128 whatever size is announced.
        panel.Paint(canvas.Dc(), width, height, in.I32());
        break;
    }
    default: {
        const int32_t opcode = in.Pick(kPanelOpcodes);
        const int32_t index = in.I32();
        // The opcodes are sent with a null pointer argument.
        panel.Dispatch(opcode, index, in.I32(), nullptr);
        break;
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
    // A fresh panel with no module behind it, and a fresh canvas, for each input.
    vorla::host::PanelInstance panel(*g_library);
    const vorla::host::Canvas canvas(128, 128);
    std::vector<float> message(kFloats, 0.0f);
    // No sample budget here, since nothing is processed: only the operation count and the input's
    // length stop the loop.
    for (int operation = 0; operation < kMaxOperations && !in.Empty(); ++operation) Step(panel, canvas, in, message);
    return 0;
}
