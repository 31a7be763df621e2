// The pixel call that panels import by name from their host process where
// there is no Windows graphics interface. An executable gets it by linking the
// vorla_set_pixel object library with its symbols exported (ENABLE_EXPORTS).
#include <cstdint>

#include "canvas.h"

extern "C" uint32_t SetPixel(void* dc, int32_t x, int32_t y, uint32_t colour)
{
    return vorla::host::CanvasSetPixel(dc, x, y, colour);
}
