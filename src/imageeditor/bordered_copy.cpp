// Edge replication: two rows above and below repeat the first and last row, then two columns
// left and right of every row repeat its first and last pixel.
#include "imageeditor/bordered_copy.h"

#include "platform/dib/dib_library.h"

#include <cstring>

namespace halvora {

dib BorderedCopy(ImageFrame& f) {
    const int32_t w = DibWidth(f.di), h = DibHeight(f.di);
    dib work;
    newdib(work, w + 4, h + 4, 24);
    if (work.poi == nullptr) return work;
    const size_t row = static_cast<size_t>(w) * 3;
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(work.TopRow(y + 2) + 6, f.di.TopRow(y), row);
        f.RowProgress(y, h);
    }
    for (int32_t y : {0, 1}) std::memcpy(work.TopRow(y) + 6, work.TopRow(2) + 6, row);
    for (int32_t y : {h + 2, h + 3}) std::memcpy(work.TopRow(y) + 6, work.TopRow(h + 1) + 6, row);
    for (int32_t y = 0; y < h + 4; ++y) {
        uint8_t* r = work.TopRow(y);
        for (int32_t x : {0, 1}) std::memcpy(r + 3 * x, r + 6, 3);
        for (int32_t x : {w + 2, w + 3}) std::memcpy(r + 3 * x, r + 3 * (w + 1), 3);
    }
    return work;
}

}  // namespace halvora
