// The convolution reads an edge-replicated copy and writes the picture's rows directly; only the
// non-zero weights are visited.
#include "imageeditor/convolution.h"

#include "imageeditor/bordered_copy.h"
#include "platform/dib/dib_library.h"

#include <algorithm>
#include <vector>

namespace halvora {

void DibFilter(ImageFrame& f, const filtertype& fil) {
    if (fil.fxdiv == 0 || f.di.poi == nullptr) return;
    f.progress().step(0);
    f.SaveForUndo();
    if (DibBitCount(f.di) != 24) return;
    // The copy must be taken before the first row is written, because later pixels still need the
    // old values of neighbours already overwritten.
    const dib work = BorderedCopy(f);
    if (work.poi == nullptr) {
        f.MemoryMessage(true);
        f.progress().step(0);
        return;
    }
    struct Tap {
        int32_t dx, dy, weight;
    };
    std::vector<Tap> taps;
    for (int32_t dx = -2; dx <= 2; ++dx)
        for (int32_t dy = -2; dy <= 2; ++dy)
            if (fil.fxmatrix[dx + 2][dy + 2] != 0) taps.push_back({dx, dy, fil.fxmatrix[dx + 2][dy + 2]});
    const int32_t w = DibWidth(f.di), h = DibHeight(f.di);
    // Row pointers of the work picture, from its top row.
    std::vector<const uint8_t*> rows(static_cast<size_t>(h) + 4);
    for (int32_t y = 0; y < h + 4; ++y) rows[static_cast<size_t>(y)] = work.TopRow(y);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = f.di.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            if (f.selaktiv && getpixel(f.seldib, x, y) != 1) continue;
            // 64 bits, because the weights are full 32-bit numbers and a large one times 255 would
            // overflow 32.
            int64_t sum[3] = {0, 0, 0};
            for (const Tap& t : taps) {
                // The offset of 2 skips the border: dx and dy run from -2 to 2, so at x = 0 the
                // leftmost column read is 0 and at y = h - 1 the last row is h + 3.
                const uint8_t* p = rows[static_cast<size_t>(y + 2 + t.dy)] + 3 * (x + 2 + t.dx);
                sum[0] += static_cast<int64_t>(t.weight) * p[0];
                sum[1] += static_cast<int64_t>(t.weight) * p[1];
                sum[2] += static_cast<int64_t>(t.weight) * p[2];
            }
            // The bias is added after the truncating division: a sum of 1000 with fxdiv 9 and
            // fxbias 10 gives 111 + 10 = 121.
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<uint8_t>(std::clamp<int64_t>(sum[c] / fil.fxdiv + fil.fxbias, 0, 255));
        }
        f.RowProgress(y, h);
    }
    f.progress().step(0);
}

}  // namespace halvora
