/*
 * Builds a complete metafile in memory in a single pass: the sizes are worked out and checked
 * first, then header, window, picture and end records are written in order through one
 * little-endian byte buffer. Sizes in this format count 16-bit words, and the header names the
 * total and the largest record, so both must be known before the first byte goes out.
 */
#include "platform/metafile/wmf_writer.h"

#include "platform/dib/dib.h"
#include "platform/dib/dib_depth.h"

#include <algorithm>

namespace halvora {

namespace {

constexpr uint16_t kMetaSetWindowOrg = 0x020B;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr uint16_t kMetaStretchDib = 0x0F43;
constexpr uint16_t kMetaEof = 0x0000;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint16_t kDibRgbColors = 0;
constexpr int32_t kMaxCoordinate = 32767;

class LittleEndian {
public:
    void U16(uint32_t v) {
        out_.push_back(static_cast<uint8_t>(v & 0xFF));
        out_.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    std::vector<uint8_t>& bytes() { return out_; }

private:
    std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> StretchDibMetafile(const dib& picture, int32_t destwidth, int32_t destheight) {
    const int32_t width = DibWidth(picture), height = DibHeight(picture);
    const bool fits = [](std::initializer_list<int32_t> sizes) {
        return std::all_of(sizes.begin(), sizes.end(), [](int32_t s) { return s >= 1 && s <= kMaxCoordinate; });
    }({width, height, destwidth, destheight});
    // Coordinates are signed 16-bit fields, so 32767 is the largest size accepted; a zero or
    // negative one gives an empty result as well.
    if (picture.poi == nullptr || !fits) return {};

    // The DIB: header and bottom-up rows of blue, green, red, padded to four bytes.
    const int32_t stride = DibStride(width, 24);
    const uint64_t imagesize = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    constexpr uint32_t kHeaderBytes = 40;
    // Size and function number, raster operation, colour use, eight 16-bit coordinates, then the
    // DIB. A 1 x 1 picture with a 4-byte row makes 72 bytes, or 36 words.
    const uint64_t recordbytes = 6 + 4 + 2 + 8 * 2 + kHeaderBytes + imagesize;
    if (stride == 0 || recordbytes > UINT32_MAX / 2) return {};
    const auto recordwords = static_cast<uint32_t>((recordbytes + 1) / 2);

    LittleEndian w;
    constexpr uint32_t kHeaderWords = 9;
    // Header, two window records of 5 words, the picture and the end record: 58 words for that 1 x
    // 1 picture.
    const uint32_t totalwords = kHeaderWords + 5 + 5 + recordwords + 3;
    // META_HEADER: memory metafile, version 3.0, no objects.
    w.U16(1);
    w.U16(kHeaderWords);
    w.U16(0x0300);
    w.U32(totalwords);
    w.U16(0);
    // The largest record, which is always the picture's.
    w.U32(recordwords);
    w.U16(0);

    w.U32(5);
    w.U16(kMetaSetWindowOrg);
    w.U16(0);  // y
    w.U16(0);  // x
    w.U32(5);
    w.U16(kMetaSetWindowExt);
    // Parameters of a record stand in reverse order, height before width.
    w.U16(static_cast<uint32_t>(destheight));
    w.U16(static_cast<uint32_t>(destwidth));

    w.U32(recordwords);
    w.U16(kMetaStretchDib);
    w.U32(kSrcCopy);
    w.U16(kDibRgbColors);
    w.U16(static_cast<uint32_t>(height));  // source height, width, y, x
    w.U16(static_cast<uint32_t>(width));
    w.U16(0);
    w.U16(0);
    w.U16(static_cast<uint32_t>(destheight));  // destination height, width, y, x
    w.U16(static_cast<uint32_t>(destwidth));
    w.U16(0);
    w.U16(0);
    w.U32(kHeaderBytes);
    w.U32(static_cast<uint32_t>(width));
    w.U32(static_cast<uint32_t>(height));
    w.U16(1);
    w.U16(24);
    w.U32(0);  // BI_RGB
    w.U32(static_cast<uint32_t>(imagesize));
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    // The same buffer that w writes to, so the end record follows right behind the rows.
    std::vector<uint8_t>& out = w.bytes();
    out.reserve(out.size() + imagesize + 8);
    // One row reused for all; its padding bytes start as zero and are never written.
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    // The last row goes first, as the positive height in the DIB header asks.
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            const DibRgb c = DibColourAt(picture, x, y);
            row[static_cast<size_t>(x) * 3] = c.b;
            row[static_cast<size_t>(x) * 3 + 1] = c.g;
            row[static_cast<size_t>(x) * 3 + 2] = c.r;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    if (recordbytes % 2 != 0) out.push_back(0);

    w.U32(3);
    w.U16(kMetaEof);
    return out;
}

}  // namespace halvora
