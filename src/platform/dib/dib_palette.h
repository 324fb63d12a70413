// Nearest palette colours, as the system's palette calls find them: the entry of least squared
// red, green and blue distance, the first of equal ones.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

int32_t NearestPaletteIndex(std::span<const PALETTEENTRY> palette, uint8_t r, uint8_t g, uint8_t b);

// The same search, remembered per colour so that a picture of few colours pays once per colour.
class NearestColourCache {
public:
    explicit NearestColourCache(std::span<const PALETTEENTRY> palette);
    int32_t Find(uint8_t r, uint8_t g, uint8_t b);

private:
    std::vector<PALETTEENTRY> palette_;
    std::vector<uint32_t> keys_;  // colour + 1, 0 for an empty slot
    std::vector<uint8_t> found_;
};

// The palette a picture of up to 8 bits holds (2, 16 or 256 entries), read from its colour table.
std::vector<PALETTEENTRY> PaletteOf(const dib& d);

// The red, green and blue a pixel value shows: the palette entry for pictures of up to 8 bits,
// the value's bytes (red low) otherwise.
struct PixelColour {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const PixelColour&, const PixelColour&) = default;
};
PixelColour ColourOfValue(const dib& d, uint32_t value);
inline uint32_t RgbValue(PixelColour c) { return static_cast<uint32_t>(c.r | c.g << 8 | c.b << 16); }

}  // namespace halvora
