// Colours as device-context pixel calls take them: 0x00BBGGRR.
#pragma once

#include <cstdint>

namespace vorla::picture {

using Colour = uint32_t;

constexpr Colour Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) | (static_cast<Colour>(blue) << 16);
}

}  // namespace vorla::picture
