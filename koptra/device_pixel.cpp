#include "device_pixel.h"

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace koptra {

void DrawPixel(void* dc, int32_t x, int32_t y, uint32_t colour)
{
    ::SetPixel(static_cast<HDC>(dc), x, y, static_cast<COLORREF>(colour));
}

}  // namespace koptra

#else

// Without the Windows graphics interface the host process itself provides the
// pixel call, under the same name and role; the library leaves it unresolved
// until it is loaded into that process.
extern "C" uint32_t SetPixel(void* dc, int32_t x, int32_t y, uint32_t colour);

namespace koptra {

void DrawPixel(void* dc, int32_t x, int32_t y, uint32_t colour) { ::SetPixel(dc, x, y, colour); }

}  // namespace koptra

#endif
