// The published AutoCAD Color Index. Indexes 10 to 249 are 24 hues of 10 entries each: five
// levels of brightness, each as a full colour and as a lighter tint; each component of a hue's
// brightest colour is one of five steps, and the tables below give the value of every step at
// every level. The named colours 1 to 9 and the greys 250 to 255 are given one by one.
#include "export/aci_palette.h"

#include <cstddef>

namespace halvora {

namespace {

constexpr uint8_t kFull[5][5] = {
    {0, 63, 127, 191, 255}, {0, 46, 94, 141, 189}, {0, 31, 64, 96, 129}, {0, 25, 52, 78, 104}, {0, 19, 39, 59, 79}};
constexpr uint8_t kTint[5][5] = {{170, 191, 212, 234, 255},
                                 {126, 141, 157, 173, 189},
                                 {86, 96, 107, 118, 129},
                                 {69, 78, 86, 95, 104},
                                 {53, 59, 66, 73, 79}};

// The steps (0 to 4) of red, green and blue of each hue's brightest colour, every 15 degrees.
constexpr uint8_t kHueSteps[24][3] = {
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1}};

constexpr TPaletteEntry kNamed[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},
                                      {0, 255, 255}, {0, 0, 255},   {255, 0, 255},   {255, 255, 255},
                                      {128, 128, 128}, {192, 192, 192}};
constexpr uint8_t kGreys[6] = {51, 91, 132, 173, 214, 255};

std::array<TPaletteEntry, 256> BuildPalette() {
    std::array<TPaletteEntry, 256> p{};
    for (int i = 0; i < 10; ++i) p[static_cast<size_t>(i)] = kNamed[i];
    for (int hue = 0; hue < 24; ++hue) {
        for (int level = 0; level < 5; ++level) {
            const auto* s = kHueSteps[hue];
            const size_t full = static_cast<size_t>(10 + hue * 10 + level * 2);
            p[full] = {kFull[level][s[0]], kFull[level][s[1]], kFull[level][s[2]]};
            p[full + 1] = {kTint[level][s[0]], kTint[level][s[1]], kTint[level][s[2]]};
        }
    }
    for (int i = 0; i < 6; ++i) p[static_cast<size_t>(250 + i)] = {kGreys[i], kGreys[i], kGreys[i]};
    return p;
}

}  // namespace

const std::array<TPaletteEntry, 256>& ACIPalette() {
    static const std::array<TPaletteEntry, 256> palette = BuildPalette();
    return palette;
}

int NearestACIIndex(uint32_t color) {
    const int r = static_cast<int>(color & 0xFF);
    const int g = static_cast<int>((color >> 8) & 0xFF);
    const int b = static_cast<int>((color >> 16) & 0xFF);
    const auto& palette = ACIPalette();
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = palette[static_cast<size_t>(i)];
        const int dr = r - e.red, dg = g - e.green, db = b - e.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace halvora
