// Two error rows of W + 2 entries take turns: a left-to-right row reads A and writes B, a
// right-to-left row reads B and writes A. The k-th pixel of a row reads entry 1 + k and writes
// around entry W - k, so the next row finds the error of the pixel above at the entry it reads.
#include "platform/dib/dib_dither.h"

#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace halvora {

void DitherToPalette(const dib& source, dib& destination, Progress* progress) {
    if (source.poi == nullptr || destination.poi == nullptr) return;
    const int32_t W = DibWidth(source), H = DibHeight(source), bits = DibBitCount(source);
    if (DibWidth(destination) < W || DibHeight(destination) < H || DibBitCount(destination) > 8) return;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return;
    if (progress) progress->step(0);
    using Entry = std::array<int32_t, 3>;  // blue, green, red in sixteenths
    std::vector<Entry> a(static_cast<size_t>(W) + 2, Entry{0, 0, 0}), b(static_cast<size_t>(W) + 2, Entry{0, 0, 0});
    const int32_t colours = 1 << DibBitCount(destination);
    const std::span<const PALETTEENTRY> palette(destination.pal.pal.data(), static_cast<size_t>(colours));
    NearestColourCache nearest(palette);
    for (int32_t y = 0; y < H; ++y) {
        if (progress && H > 1) progress->step(static_cast<int>(static_cast<int64_t>(y) * 100 / (H - 1)));
        const bool leftToRight = y % 2 == 0;
        std::vector<Entry>& reading = leftToRight ? a : b;
        std::vector<Entry>& writing = leftToRight ? b : a;
        writing[static_cast<size_t>(W)] = Entry{0, 0, 0};
        const uint8_t* row = source.TopRow(y);
        for (int32_t k = 0; k < W; ++k) {
            const int32_t x = leftToRight ? k : W - 1 - k;
            int32_t colour[3];  // blue, green, red
            if (bits == 24) {
                colour[0] = row[3 * x];
                colour[1] = row[3 * x + 1];
                colour[2] = row[3 * x + 2];
            } else {
                const uint32_t index = bits == 8 ? row[x] : getpixel(source, x, y);
                const RGBQUAD& q = source.pmi->bmiColors[index & 0xFF];
                colour[0] = q.rgbBlue;
                colour[1] = q.rgbGreen;
                colour[2] = q.rgbRed;
            }
            const Entry& in = reading[static_cast<size_t>(1 + k)];
            int32_t value[3];
            for (int c = 0; c < 3; ++c) value[c] = std::clamp(colour[c] + (in[static_cast<size_t>(c)] + 8) / 16, 0, 255);
            const int32_t index = nearest.Find(static_cast<uint8_t>(value[2]), static_cast<uint8_t>(value[1]),
                                               static_cast<uint8_t>(value[0]));
            setpixel(destination, x, y, static_cast<uint32_t>(index));
            const PALETTEENTRY& p = palette[static_cast<size_t>(index)];
            const int32_t chosen[3] = {p.peBlue, p.peGreen, p.peRed};
            const size_t f = static_cast<size_t>(W - k);
            for (size_t c = 0; c < 3; ++c) {
                const int32_t e = value[c] - chosen[c];
                writing[f - 1][c] = e;
                writing[f][c] += 5 * e;
                writing[f + 1][c] += 3 * e;
                reading[static_cast<size_t>(2 + k)][c] += 7 * e;
            }
        }
    }
    if (progress) progress->step(0);
}

}  // namespace halvora
