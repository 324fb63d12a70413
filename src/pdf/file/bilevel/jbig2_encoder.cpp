// The generic region is coded row by row with the template-0 context kept in three rolling
// windows (current row, one above, two above), so the work is linear in the pixels.
#include "pdf/file/bilevel/jbig2_encoder.h"

#include "pdf/file/bilevel/mq_encoder.h"

#include <cstring>

namespace halvora {

namespace {

constexpr uint32_t kSltpContext = 0x9B25;  // T.88 6.2.5.7, template 0

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// A segment header in the short form: no referred segments, page association 1.
void PutSegmentHeader(std::vector<uint8_t>& out, uint32_t number, uint8_t type, uint32_t length) {
    PutU32(out, number);
    out.push_back(type);
    out.push_back(0);
    out.push_back(1);
    PutU32(out, length);
}

int PixelOf(const uint8_t* row, int32_t width, int32_t x) {
    if (row == nullptr || x < 0 || x >= width) return 0;
    return row[x >> 3] >> (7 - (x & 7)) & 1;
}

bool SameAsRowAbove(const BilevelBitmap& b, int32_t y) {
    if (y == 0) {
        for (size_t i = 0; i < b.stride; ++i) {
            if (b.Row(0)[i] != 0) return false;
        }
        return true;
    }
    return std::memcmp(b.Row(y), b.Row(y - 1), b.stride) == 0;
}

}  // namespace

std::vector<uint8_t> EncodeGenericRegionTemplate0(const BilevelBitmap& bitmap, bool tpgdon) {
    MqEncoder mq;
    std::vector<MqEncoder::Context> cx(size_t{1} << 16);
    const int32_t w = bitmap.width;
    bool ltp = false;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        if (tpgdon) {
            const bool same = SameAsRowAbove(bitmap, y);
            mq.Encode(cx[kSltpContext], same != ltp);
            ltp = same;
            if (same) continue;
        }
        const uint8_t* row = bitmap.Row(y);
        const uint8_t* up1 = y >= 1 ? bitmap.Row(y - 1) : nullptr;
        const uint8_t* up2 = y >= 2 ? bitmap.Row(y - 2) : nullptr;
        // Bit 0 of each window is its rightmost pixel: x+3 one row up, x+2 two rows up.
        uint32_t w1 = static_cast<uint32_t>(PixelOf(up1, w, 0) << 3 | PixelOf(up1, w, 1) << 2 |
                                            PixelOf(up1, w, 2) << 1 | PixelOf(up1, w, 3));
        uint32_t w2 = static_cast<uint32_t>(PixelOf(up2, w, 0) << 2 | PixelOf(up2, w, 1) << 1 | PixelOf(up2, w, 2));
        uint32_t c0 = 0;
        for (int32_t x = 0; x < w; ++x) {
            const int d = PixelOf(row, w, x);
            mq.Encode(cx[c0 | (w1 & 0x7F) << 4 | (w2 & 0x1F) << 11], d);
            c0 = (c0 << 1 | static_cast<uint32_t>(d)) & 0xF;
            w1 = (w1 << 1 | static_cast<uint32_t>(PixelOf(up1, w, x + 4))) & 0x7F;
            w2 = (w2 << 1 | static_cast<uint32_t>(PixelOf(up2, w, x + 3))) & 0x1F;
        }
    }
    return mq.Finish();
}

Jbig2Encoded EncodeJbig2Generic(const BilevelBitmap& bitmap) {
    Jbig2Encoded result;
    if (bitmap.width <= 0 || bitmap.height <= 0) return result;
    const auto w = static_cast<uint32_t>(bitmap.width), h = static_cast<uint32_t>(bitmap.height);
    std::vector<uint8_t>& out = result.page;
    // Page information: size, no resolution, eventually lossless, default pixel 0, no striping.
    PutSegmentHeader(out, 0, 48, 19);
    PutU32(out, w);
    PutU32(out, h);
    PutU32(out, 0);
    PutU32(out, 0);
    out.push_back(0x01);
    out.push_back(0);
    out.push_back(0);
    // Immediate lossless generic region over the whole page.
    const std::vector<uint8_t> data = EncodeGenericRegionTemplate0(bitmap, true);
    static constexpr uint8_t kFlagsAndAt[] = {0x08, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
    PutSegmentHeader(out, 1, 39, static_cast<uint32_t>(17 + sizeof kFlagsAndAt + data.size()));
    PutU32(out, w);
    PutU32(out, h);
    PutU32(out, 0);
    PutU32(out, 0);
    out.push_back(0);  // region combination: OR
    out.insert(out.end(), std::begin(kFlagsAndAt), std::end(kFlagsAndAt));
    out.insert(out.end(), data.begin(), data.end());
    return result;
}

}  // namespace halvora
