// Chooses the predictor and derives its row geometry from the /DecodeParms values.
#include "pdf/file/filters/predictor.h"

#include "pdf/file/filters/png_predictor.h"
#include "pdf/file/filters/tiff_predictor.h"

namespace halvora {

namespace {

constexpr int32_t kTiffPredictor = 2;
constexpr int32_t kFirstPngPredictor = 10;
constexpr int32_t kLastPngPredictor = 15;
constexpr int32_t kMaxBits = 16;  // the widest component PDF knows

}  // namespace

size_t depredict(std::span<uint8_t> sbuf, int32_t predictor, int32_t prebits, int32_t precolumns,
                 int32_t precolors) {
    const bool tiff = predictor == kTiffPredictor;
    const bool png = predictor >= kFirstPngPredictor && predictor <= kLastPngPredictor;
    if (!tiff && !png) return sbuf.size();
    if (prebits < 1 || prebits > kMaxBits || precolumns < 1 || precolors < 1) return sbuf.size();
    // A row longer than the data leaves nothing to do; this also keeps the products in range.
    const uint64_t pixel_bits = uint64_t(precolors) * uint64_t(prebits);
    if (uint64_t(precolumns) > sbuf.size() * 8 / pixel_bits + 1) return sbuf.size();
    const auto row_bytes = static_cast<size_t>((pixel_bits * uint64_t(precolumns) + 7) / 8);
    if (row_bytes == 0 || row_bytes > sbuf.size()) return sbuf.size();
    if (tiff) {
        UndoTiffPredictor(sbuf, row_bytes, size_t(precolumns), size_t(precolors), prebits);
        return sbuf.size();
    }
    if (sbuf.size() < row_bytes + 1) return sbuf.size();  // not one whole row with its tag
    // PNG measures the left neighbour in whole bytes per pixel, at least one.
    const auto left = static_cast<size_t>((pixel_bits + 7) / 8);
    UndoPngPredictor(sbuf, row_bytes, left);
    return sbuf.size() / (row_bytes + 1) * row_bytes;
}

}  // namespace halvora
