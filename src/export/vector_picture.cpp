/*
 * Turns a picture of another depth into the 1-bit form the recognition works on, where a clear bit
 * is drawing, and unpacks that form into a byte mask. VectoriserDepthDown has to run before
 * InkMask, which gives an empty mask for other depths. The threshold matters only for pictures
 * that are not 1-bit yet.
 */
#include "export/vector_picture.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace halvora {

namespace {

// The weights add up to 100, so the result stays within 0 ... 255.
int32_t Luminance(const RGBQUAD& c) { return (c.rgbRed * 30 + c.rgbGreen * 59 + c.rgbBlue * 11) / 100; }

// The leftmost pixel is the highest bit: x = 10 is mask 0x20 in byte 1.
void SetBit(uint8_t* row, int32_t x, bool one) {
    const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
    if (one)
        row[x >> 3] |= mask;
    else
        row[x >> 3] &= static_cast<uint8_t>(~mask);
}

// Index 0 dark: a 1-bit picture with the lighter colour first has its bits and entries swapped.
void DarkFirst(dib& picture) {
    // Copies, because setting entry 0 below overwrites the colour that entry 1 needs. Bits and
    // entries change together, so the picture looks the same afterwards.
    const RGBQUAD first = picture.pmi->bmiColors[0];
    const RGBQUAD second = picture.pmi->bmiColors[1];
    if (Luminance(first) <= Luminance(second)) return;
    const int32_t h = DibHeight(picture);
    const auto rowBytes = static_cast<size_t>((DibWidth(picture) + 7) / 8);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = picture.TopRow(y);
        for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    }
    picture.SetPaletteEntry(0, second.rgbRed, second.rgbGreen, second.rgbBlue);
    picture.SetPaletteEntry(1, first.rgbRed, first.rgbGreen, first.rgbBlue);
}

}  // namespace

// 50 per cent gives 127. The comparisons are strict, so at 100 (level 255) pure white is still
// paper and at 0 nothing is drawing.
int32_t ThresholdLevel(int32_t percent) { return percent * 255 / 100; }

bool VectoriserDepthDown(dib& picture, int32_t thresholdPercent) {
    if (picture.poi == nullptr) return false;
    const int32_t bits = DibBitCount(picture);
    if (bits == 1) {
        DarkFirst(picture);
        return true;
    }
    const int32_t t = ThresholdLevel(thresholdPercent);
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    dib reduced;
    newdib(reduced, w, h, 1);
    if (reduced.poi == nullptr) return false;
    const bool palette = bits <= 8;
    std::array<bool, 256> darkEntry{};
    if (palette) {
        for (size_t i = 0; i < darkEntry.size(); ++i) darkEntry[i] = Luminance(picture.pmi->bmiColors[i]) < t;
    }
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = reduced.TopRow(y);
        const uint8_t* source = picture.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            bool dark = false;
            if (bits == 24 || bits == 32) {
                // Blue, green, red in the row, as DibColourAt reads them.
                const uint8_t* p = source + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
                // A plain mean, unlike the weighted luminance of palette entries: pure green has
                // mean 85 but luminance 150, so at 50 per cent it is drawing here and paper in a
                // palette picture.
                dark = (p[0] + p[1] + p[2]) / 3 < t;
            } else if (bits == 8) {
                dark = darkEntry[source[x]];
            } else if (palette) {
                dark = darkEntry[getpixel(picture, x, y) & 0xFF];
            } else {
                const DibRgb c = DibColourAt(picture, x, y);
                dark = (c.r + c.g + c.b) / 3 < t;
            }
            SetBit(row, x, !dark);
        }
    }
    // Replaced only now, since the loop reads the old pixels up to the last row.
    picture = std::move(reduced);
    return true;
}

// The empty result for a missing or deeper picture is refused by the size check in
// RecogniseMidLines.
std::vector<uint8_t> InkMask(const dib& picture) {
    if (picture.poi == nullptr || DibBitCount(picture) != 1) return {};
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = picture.TopRow(y);
        uint8_t* out = mask.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) == 0 ? 1 : 0;
    }
    return mask;
}

int32_t ZoomToFit(int32_t clientWidth, int32_t pictureWidth) {
    if (pictureWidth <= 0) return 100;
    // 800 over 600 gives 133. The clamp comes before the cast, so a huge ratio cannot overflow the
    // integer.
    const double zoom = std::nearbyint(static_cast<double>(clientWidth) / pictureWidth * 100.0);
    return static_cast<int32_t>(std::clamp(zoom, 10.0, 1000.0));
}

}  // namespace halvora
