// Serpentine Floyd-Steinberg error diffusion of a picture onto the palette of a second one.
#pragma once

#include "platform/dib/dib.h"
#include "platform/services.h"

namespace halvora {

// Writes into destination (1, 4 or 8 bits, at least the source's size, the target palette in its
// `pal` record) the palette index of every source pixel (1, 4, 8 or 24 bits), the errors carried
// in sixteenths to the pixel ahead (7), and in the next row, which runs the other way, behind (3),
// below (5) and ahead (1). Nothing happens when a picture has no pixels. progress may be null.
void DitherToPalette(const dib& source, dib& destination, Progress* progress = nullptr);

}  // namespace halvora
