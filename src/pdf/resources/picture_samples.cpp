// Image samples to bitmaps, one pass per case. Every case reads its source row by row through
// a row buffer that is zero beyond the data, so short or damaged data never leads to a read
// outside the samples; pixels without data come out as sample value 0.
#include "pdf/resources/picture_samples.h"

#include "pdf/file/bilevel/fax_group4.h"
#include "platform/dib/dib_library.h"

#include <algorithm>
#include <vector>

namespace halvora {

namespace {

// The source rows of one picture: stride bytes each, the last ones cut short or missing when
// the data ends early.
class SourceRows {
public:
    SourceRows(std::span<const uint8_t> data, uint64_t stride) : data_(data), row_(stride, 0) {}
    // Row r, zero-filled where the data does not reach.
    const uint8_t* Row(int32_t r) {
        const uint64_t start = static_cast<uint64_t>(r) * row_.size();
        std::fill(row_.begin(), row_.end(), 0);
        if (start < data_.size()) {
            const uint64_t n = std::min<uint64_t>(row_.size(), data_.size() - start);
            std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), n, row_.begin());
        }
        return row_.data();
    }

private:
    std::span<const uint8_t> data_;
    std::vector<uint8_t> row_;
};

// Sample i of `bits` bits in a packed row, most significant bit first.
inline uint32_t Sample(const uint8_t* row, uint64_t i, int32_t bits) {
    const uint64_t bit = i * static_cast<uint64_t>(bits);
    switch (bits) {
        case 1: return row[bit >> 3] >> (7 - (bit & 7)) & 1;
        case 2: return row[bit >> 3] >> (6 - (bit & 7)) & 3;
        case 4: return row[bit >> 3] >> (4 - (bit & 7)) & 15;
        case 8: return row[bit >> 3];
        case 16: return static_cast<uint32_t>(row[bit >> 3] << 8 | row[(bit >> 3) + 1]);
        default: return 0;
    }
}

uint64_t Stride(int32_t width, int32_t components, int32_t bits) {
    return (static_cast<uint64_t>(width) * static_cast<uint64_t>(components) * static_cast<uint64_t>(bits) + 7) / 8;
}

// Pictures whose pixels are `components` samples of `bits` bits, scaled to bytes by `scale`,
// into a 24-bit bitmap (3 components RGB, 4 CMYK through the converter).
void ToRgb(std::span<const uint8_t> nbuf, int32_t components, int32_t bits, int32_t width, int32_t height, dib& di,
           TCMYKTORGB cmyk) {
    newdib(di, width, height, 24);
    if (di.poi == nullptr) return;
    SourceRows rows(nbuf, Stride(width, components, bits));
    const uint32_t max = (1u << bits) - 1;
    auto scale = [&](uint32_t v) -> uint8_t {
        switch (bits) {
            case 1: return v ? 255 : 0;
            case 2: return static_cast<uint8_t>(v * 85);
            case 4: return static_cast<uint8_t>(v * 17);
            case 8: return static_cast<uint8_t>(v);
            case 16: return static_cast<uint8_t>(v >> 8);
            default: return static_cast<uint8_t>(v * 255 / max);
        }
    };
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = rows.Row(r);
        uint8_t* dst = di.TopRow(r);
        for (int32_t x = 0; x < width; ++x) {
            const uint64_t s = static_cast<uint64_t>(x) * components;
            uint8_t red, green, blue;
            if (components == 4) {
                cmyk(scale(Sample(src, s, bits)), scale(Sample(src, s + 1, bits)), scale(Sample(src, s + 2, bits)),
                     scale(Sample(src, s + 3, bits)), red, green, blue);
            } else {
                red = scale(Sample(src, s, bits));
                green = scale(Sample(src, s + 1, bits));
                blue = scale(Sample(src, s + 2, bits));
            }
            dst[3 * x] = blue;
            dst[3 * x + 1] = green;
            dst[3 * x + 2] = red;
        }
    }
}

// 1-bit rows of (width + 7) div 8 bytes copied, complemented with invert.
void OneBit(std::span<const uint8_t> nbuf, int32_t width, int32_t height, dib& di, bool invert) {
    newdib(di, width, height, 1);
    if (di.poi == nullptr) return;
    const uint64_t stride = Stride(width, 1, 1);
    SourceRows rows(nbuf, stride);
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = rows.Row(r);
        uint8_t* dst = di.TopRow(r);
        for (uint64_t i = 0; i < stride; ++i) dst[i] = invert ? static_cast<uint8_t>(~src[i]) : src[i];
    }
}

// One sample per pixel into an 8-bit bitmap: the value itself (a palette index) or scaled.
void GreyLevels(std::span<const uint8_t> nbuf, int32_t components, int32_t bits, int32_t width, int32_t height,
                dib& di, bool as_index) {
    newdib(di, width, height, 8);
    if (di.poi == nullptr) return;
    SourceRows rows(nbuf, Stride(width, components, bits));
    // Full-scale samples stay full scale: the top 2-bit level is white (3 x 85), not a light grey.
    const uint32_t factor = bits == 2 ? 85 : (bits == 4 ? 17 : 1);
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = rows.Row(r);
        uint8_t* dst = di.TopRow(r);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = Sample(src, static_cast<uint64_t>(x) * components, bits);
            dst[x] = static_cast<uint8_t>(bits == 16 ? v >> 8 : (as_index ? v : v * factor));
        }
    }
}

// Rows of width x bits div 8 bytes copied into a bitmap of `bits` bits per pixel; with more than
// one component only the first part of each source row is kept. Short data fills as far as it
// goes, as in every other case.
void CopyRows(std::span<const uint8_t> nbuf, int32_t components, int32_t bits, int32_t width, int32_t height,
              dib& di) {
    newdib(di, width, height, bits);
    if (di.poi == nullptr) return;
    const uint64_t keep = static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) / 8;
    SourceRows rows(nbuf, Stride(width, components, bits));
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = rows.Row(r);
        std::copy_n(src, std::min<uint64_t>(keep, static_cast<uint64_t>(di.bytew)), di.TopRow(r));
    }
}

}  // namespace

void InterPretPicData(std::span<const uint8_t> nbuf, int32_t FarbMode, int32_t bpp, int32_t width, int32_t height,
                      dib& di, bool readcolorspace, bool invertccitt, TCMYKTORGB CMYKTORGB) {
    FreeDib(di);
    if (width < 1 || height < 1) return;
    // Without components only 1-bit samples make a picture: an image mask has no colour space.
    if (FarbMode < 1 && bpp != 1) return;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if ((FarbMode == 4 || FarbMode == 3) && (bpp == 2 || bpp == 1)) {  // cases 1 to 4
        ToRgb(nbuf, FarbMode, bpp, width, height, di, CMYKTORGB);
    } else if (FarbMode == 4 && bpp == 8) {  // case 5
        ToRgb(nbuf, 4, 8, width, height, di, CMYKTORGB);
    } else if ((FarbMode >= 1 && pixels * 3 == nbuf.size()) || (FarbMode == 3 && bpp == 8)) {  // case 6
        // (An image mask has no components to guess: its samples are one bit whatever their length.)
        ToRgb(nbuf, 3, 8, width, height, di, CMYKTORGB);
    } else if (bpp == 1) {  // case 7
        OneBit(nbuf, width, height, di, invertccitt);
    } else if (FarbMode == 1 && (bpp == 2 || bpp == 4)) {  // cases 8, 9
        GreyLevels(nbuf, 1, bpp, width, height, di, readcolorspace);
    } else if (bpp == 4 && (FarbMode == 3 || FarbMode == 4)) {  // cases 10, 12
        ToRgb(nbuf, FarbMode, 4, width, height, di, CMYKTORGB);
    } else if (bpp == 16) {
        // 16-bit samples keep their high byte: colour as 24-bit, anything else as 8-bit levels.
        if (FarbMode == 3 || FarbMode == 4)
            ToRgb(nbuf, FarbMode, 16, width, height, di, CMYKTORGB);
        else
            GreyLevels(nbuf, FarbMode, 16, width, height, di, false);
    } else if (FarbMode != 4) {  // case 11
        CopyRows(nbuf, FarbMode, bpp, width, height, di);
    }
}

dib FaxG4ToDib(std::span<const uint8_t> data, int32_t columns, int32_t rows, bool inversion, bool byte_aligned) {
    dib result;
    if (columns < 1 || rows < 1) return result;
    std::vector<uint8_t> decoded;
    int32_t n = 0;
    try {
        n = DecodeFaxGroup4(data, decoded, columns, rows, byte_aligned);
    } catch (...) {
        return result;
    }
    if (n <= 0) return result;
    newdib(result, columns, rows, 1);
    if (result.poi == nullptr) return result;
    if (inversion) std::fill_n(result.poi, static_cast<size_t>(result.bytew) * rows, uint8_t{0xFF});
    const size_t row_bytes = (static_cast<size_t>(columns) + 7) / 8;
    for (int32_t i = 0; i <= n - 2 && i < rows; ++i) {
        const size_t start = static_cast<size_t>(i) * row_bytes;
        if (start + row_bytes > decoded.size()) break;
        uint8_t* dst = result.TopRow(i);
        for (size_t b = 0; b < row_bytes; ++b)
            dst[b] = inversion ? decoded[start + b] : static_cast<uint8_t>(~decoded[start + b]);
    }
    return result;
}

}  // namespace halvora
