// One pixel on a device context: the only drawing call of the panel.
#pragma once

#include <cstdint>

namespace koptra {

// colour is 0x00BBGGRR. Points outside the drawing area are passed on as they
// are; the device context clips them.
void DrawPixel(void* dc, int32_t x, int32_t y, uint32_t colour);

}  // namespace koptra
