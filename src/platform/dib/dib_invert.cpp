// Colour inversion of a picture in place.
#include "platform/dib/dib_invert.h"

#include <cstddef>

namespace halvora {

void DibInvert(dib& d) {
    if (d.poi == nullptr || d.pmi == nullptr) return;
    const int32_t bits = DibBitCount(d), width = DibWidth(d), height = DibHeight(d);
    if (bits == 1) {
        const size_t n = static_cast<size_t>(d.bytew) * static_cast<size_t>(height);
        for (size_t i = 0; i < n; ++i) d.poi[i] = static_cast<uint8_t>(~d.poi[i]);
    } else if (bits == 4 || bits == 8) {
        for (int i = 0; i < (1 << bits); ++i) {
            const RGBQUAD c = d.pmi->bmiColors[static_cast<size_t>(i)];
            d.SetPaletteEntry(i, static_cast<uint8_t>(255 - c.rgbRed), static_cast<uint8_t>(255 - c.rgbGreen),
                              static_cast<uint8_t>(255 - c.rgbBlue));
        }
    } else if (bits == 24) {
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = d.poi + static_cast<size_t>(y) * static_cast<size_t>(d.bytew);
            for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
        }
    }
}

}  // namespace halvora
