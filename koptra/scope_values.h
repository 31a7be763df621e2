// ScopeValues: one capture window of both inputs, and the message that carries
// it from the module object to its panel.
#pragma once

#include <cstdint>

#include "vorla_abi.h"

namespace koptra {

// Samples of one window per channel.
constexpr int32_t kWindowLength = 102;
// Floats per channel in the record (the last two are padding).
constexpr int32_t kChannelLength = 104;
// Points of a window that the panel draws.
constexpr int32_t kDrawnPoints = 100;

// Message tags: "data" carries a window to the panel, "ack" answers it.
constexpr int32_t kDataTag = VORLA_TAG('d', 'a', 't', 'a');
constexpr int32_t kAckTag = VORLA_TAG('a', 'c', 'k', 0);

// Channel A ("Signal A") first, then channel B; entries 0 to 101 hold one
// window in time order.
struct ScopeValues {
    float a[kChannelLength];
    float b[kChannelLength];
};
static_assert(sizeof(ScopeValues) == 832, "ScopeValues is the 832-byte panel message");

}  // namespace koptra
