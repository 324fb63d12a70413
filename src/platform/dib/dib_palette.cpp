// Nearest palette entries and pixel colours.
#include "platform/dib/dib_palette.h"

namespace halvora {

int32_t NearestPaletteIndex(std::span<const PALETTEENTRY> palette, uint8_t r, uint8_t g, uint8_t b) {
    int32_t best = 0;
    int32_t bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int32_t dr = palette[i].peRed - r, dg = palette[i].peGreen - g, db = palette[i].peBlue - b;
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int32_t>(i);
            if (distance == 0) break;
        }
    }
    return best;
}

namespace {
constexpr size_t kCacheSlots = 1u << 14;
}

NearestColourCache::NearestColourCache(std::span<const PALETTEENTRY> palette)
    : palette_(palette.begin(), palette.end()), keys_(kCacheSlots, 0), found_(kCacheSlots, 0) {}

int32_t NearestColourCache::Find(uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t key = (static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16) + 1;
    const size_t slot = (key * 2654435761u) >> 18 & (kCacheSlots - 1);
    if (keys_[slot] == key) return found_[slot];
    const int32_t index = NearestPaletteIndex(palette_, r, g, b);
    keys_[slot] = key;
    found_[slot] = static_cast<uint8_t>(index);
    return index;
}

std::vector<PALETTEENTRY> PaletteOf(const dib& d) {
    const int32_t bits = DibBitCount(d);
    if (d.pmi == nullptr || bits < 1 || bits > 8) return {};
    std::vector<PALETTEENTRY> out(static_cast<size_t>(1) << bits);
    for (size_t i = 0; i < out.size(); ++i) {
        const RGBQUAD& q = d.pmi->bmiColors[i];
        out[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return out;
}

PixelColour ColourOfValue(const dib& d, uint32_t value) {
    if (d.pmi != nullptr && DibBitCount(d) <= 8) {
        const RGBQUAD& q = d.pmi->bmiColors[value & 0xFF];
        return {q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
}

}  // namespace halvora
