// Generic region decoding keeps the template's fixed pixels in shift registers, one per row it
// reads, so each pixel costs a few shifts; adaptive pixels away from their nominal places are
// read from the bitmap. Context bits are laid out so that the typical-prediction contexts are
// the ones T.88 gives.
#include "pdf/file/bilevel/jbig2_generic.h"

#include <algorithm>

namespace halvora {

namespace {

inline uint32_t Pix(const uint8_t* row, int64_t x, int32_t width) {
    if (!row || x < 0 || x >= width) return 0;
    return row[x >> 3] >> (7 - (x & 7)) & 1;
}

// Where each template keeps its fixed pixels: how far to the right each register reads, how
// many pixels it holds, and the typical-prediction context.
struct TemplateShape {
    int right1, len1;  // row y-1
    int right2, len2;  // row y-2 (len2 0: not used)
    int len0;          // row y, pixels to the left
    uint32_t sltp;
};

constexpr TemplateShape kShapes[4] = {
    {3, 7, 2, 5, 4, 0x9B25},
    {3, 6, 2, 4, 3, 0x0795},
    {2, 5, 1, 3, 2, 0x00E5},
    {2, 6, 0, 0, 4, 0x0195},
};

// The fixed part of the context and the bit each adaptive pixel takes, from the registers.
constexpr uint32_t FixedContext(int t, uint32_t l0, uint32_t l1, uint32_t l2) {
    switch (t) {
        case 0: return l0 | ((l1 >> 1) & 0x1F) << 5 | ((l2 >> 1) & 7) << 12;
        case 1: return l0 | ((l1 >> 1) & 0x1F) << 4 | (l2 & 0xF) << 9;
        case 2: return l0 | ((l1 >> 1) & 0xF) << 3 | (l2 & 7) << 7;
        default: return l0 | ((l1 >> 1) & 0x1F) << 5;
    }
}

struct AtPixel {
    int dx, dy;
    int bit;        // context bit it fills
    int nominal;    // -1: read from the bitmap; else the register (1 or 2) and the bit there
    int reg_bit;
};

// The adaptive pixels of a template with the context bit each fills, and whether it sits where
// a register already holds it.
int AtPixels(int t, const std::array<int32_t, 8>& at, AtPixel out[4]) {
    static constexpr int kBits[4][4] = {{4, 10, 11, 15}, {3, -1, -1, -1}, {2, -1, -1, -1}, {4, -1, -1, -1}};
    const int count = t == 0 ? 4 : 1;
    for (int i = 0; i < count; ++i) {
        AtPixel& p = out[i];
        p = {at[2 * i], at[2 * i + 1], kBits[t][i], -1, 0};
        const TemplateShape& s = kShapes[t];
        if (p.dy == -1 && p.dx <= s.right1 && p.dx > s.right1 - s.len1) {
            p.nominal = 1, p.reg_bit = s.right1 - p.dx;
        } else if (p.dy == -2 && s.len2 > 0 && p.dx <= s.right2 && p.dx > s.right2 - s.len2) {
            p.nominal = 2, p.reg_bit = s.right2 - p.dx;
        }
    }
    return count;
}

}  // namespace

std::array<int32_t, 8> NominalGenericAt(int gb_template) {
    if (gb_template == 0) return {3, -1, -3, -1, 2, -2, -2, -2};
    if (gb_template == 1) return {3, -1, 0, 0, 0, 0, 0, 0};
    return {2, -1, 0, 0, 0, 0, 0, 0};
}

namespace {

struct RowInput {
    uint8_t* row;
    const uint8_t* row1;
    const uint8_t* row2;
    const uint8_t* skip_row;
    int32_t width, y;
};

// One row of pixels. The template is a compile-time constant so that the register shifts and
// the context layout fold into straight code.
template <int T>
void DecodeGenericRow(MqDecoder& mq, MqContext* contexts, const RowInput& in, const AtPixel* at, int at_count,
                      bool at_in_registers, const BilevelBitmap& bitmap) {
    constexpr TemplateShape s = kShapes[T];
    constexpr uint32_t mask0 = (1u << s.len0) - 1, mask1 = (1u << s.len1) - 1, mask2 = (1u << s.len2) - 1;
    const int32_t w = in.width;
    uint32_t l0 = 0, l1 = 0, l2 = 0;
    for (int k = 0; k <= s.right1; ++k) l1 = l1 << 1 | Pix(in.row1, k, w);
    if constexpr (s.len2 > 0) {
        for (int k = 0; k <= s.right2; ++k) l2 = l2 << 1 | Pix(in.row2, k, w);
    }
    for (int32_t x = 0; x < w; ++x) {
        uint32_t bit = 0;
        if (!in.skip_row || !Pix(in.skip_row, x, w)) {
            uint32_t cx = FixedContext(T, l0, l1, l2);
            for (int i = 0; i < at_count; ++i) {
                const AtPixel& p = at[i];
                uint32_t v;
                if (at_in_registers || p.nominal > 0) {
                    v = (p.nominal == 1 ? l1 : l2) >> p.reg_bit & 1;
                } else {
                    v = static_cast<uint32_t>(bitmap.Get(int64_t{x} + p.dx, int64_t{in.y} + p.dy));
                }
                cx |= v << p.bit;
            }
            bit = static_cast<uint32_t>(mq.Decode(contexts[cx]));
            if (bit) in.row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        l0 = (l0 << 1 | bit) & mask0;
        l1 = (l1 << 1 | Pix(in.row1, int64_t{x} + 1 + s.right1, w)) & mask1;
        if constexpr (s.len2 > 0) l2 = (l2 << 1 | Pix(in.row2, int64_t{x} + 1 + s.right2, w)) & mask2;
    }
}

// The byte of a row at index i, 0 past its end (and for the rows above the top).
inline uint32_t RowByte(const uint8_t* row, size_t i, size_t stride) { return row && i < stride ? row[i] : 0; }

// The same row when every adaptive pixel sits at its nominal place, the common case: the rows
// above are read a byte at a time into 16-bit windows and each output byte is stored once.
// Relies on the padding bits behind the last pixel of a row being 0.
template <int T>
void DecodeGenericRowNominal(MqDecoder& mq, MqContext* contexts, const RowInput& in, const AtPixel* at,
                             int at_count, size_t stride) {
    constexpr TemplateShape s = kShapes[T];
    constexpr uint32_t mask0 = (1u << s.len0) - 1, mask1 = (1u << s.len1) - 1, mask2 = (1u << s.len2) - 1;
    const int32_t w = in.width;
    constexpr int kAtCount = T == 0 ? 4 : 1;  // as AtPixels gives them
    uint32_t at_bits[4] = {}, at_reg[4] = {}, at_shift[4] = {};
    for (int i = 0; i < std::min(at_count, kAtCount); ++i) {
        at_reg[i] = static_cast<uint32_t>(at[i].nominal);
        at_shift[i] = static_cast<uint32_t>(at[i].reg_bit);
        at_bits[i] = static_cast<uint32_t>(at[i].bit);
    }
    uint32_t l0 = 0, l1 = 0, l2 = 0;
    for (int k = 0; k <= s.right1; ++k) l1 = l1 << 1 | Pix(in.row1, k, w);
    if constexpr (s.len2 > 0) {
        for (int k = 0; k <= s.right2; ++k) l2 = l2 << 1 | Pix(in.row2, k, w);
    }
    for (int32_t xb = 0; xb < w; xb += 8) {
        const size_t byte = static_cast<size_t>(xb) >> 3;
        // Bits of the byte holding x and of the next one; pixel x + d is bit 15 - (x & 7) - d.
        const uint32_t win1 = RowByte(in.row1, byte, stride) << 8 | RowByte(in.row1, byte + 1, stride);
        const uint32_t win2 = RowByte(in.row2, byte, stride) << 8 | RowByte(in.row2, byte + 1, stride);
        const int n = std::min<int32_t>(8, w - xb);
        uint32_t out = 0;
        for (int b = 0; b < n; ++b) {
            uint32_t cx = FixedContext(T, l0, l1, l2);
            for (int i = 0; i < kAtCount; ++i) cx |= ((at_reg[i] == 1 ? l1 : l2) >> at_shift[i] & 1) << at_bits[i];
            const uint32_t bit = static_cast<uint32_t>(mq.Decode(contexts[cx]));
            out |= bit << (7 - b);
            l0 = (l0 << 1 | bit) & mask0;
            l1 = (l1 << 1 | (win1 >> (14 - b - s.right1) & 1)) & mask1;
            if constexpr (s.len2 > 0) l2 = (l2 << 1 | (win2 >> (14 - b - s.right2) & 1)) & mask2;
        }
        in.row[byte] = static_cast<uint8_t>(out);
    }
}

}  // namespace

void DecodeGenericRegion(MqDecoder& mq, std::vector<MqContext>& contexts, BilevelBitmap& bitmap,
                         const GenericRegionParams& params) {
    const int t = params.gb_template & 3;
    AtPixel at[4];
    const int at_count = AtPixels(t, params.at, at);
    bool at_in_registers = true;
    for (int i = 0; i < at_count; ++i) at_in_registers = at_in_registers && at[i].nominal > 0;
    const int32_t w = bitmap.width;
    int ltp = 0;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        uint8_t* row = bitmap.Row(y);
        if (params.tpgdon) {
            ltp ^= mq.Decode(contexts[kShapes[t].sltp]);
            if (ltp) {
                if (y > 0) std::copy(bitmap.Row(y - 1), bitmap.Row(y - 1) + bitmap.stride, row);
                continue;
            }
        }
        const RowInput in{row, y >= 1 ? bitmap.Row(y - 1) : nullptr, y >= 2 ? bitmap.Row(y - 2) : nullptr,
                          params.skip && y < params.skip->height && params.skip->width >= w ? params.skip->Row(y)
                                                                                            : nullptr,
                          w, y};
        if (at_in_registers && !in.skip_row) {
            switch (t) {
                case 0: DecodeGenericRowNominal<0>(mq, contexts.data(), in, at, at_count, bitmap.stride); break;
                case 1: DecodeGenericRowNominal<1>(mq, contexts.data(), in, at, at_count, bitmap.stride); break;
                case 2: DecodeGenericRowNominal<2>(mq, contexts.data(), in, at, at_count, bitmap.stride); break;
                default: DecodeGenericRowNominal<3>(mq, contexts.data(), in, at, at_count, bitmap.stride); break;
            }
            continue;
        }
        switch (t) {
            case 0: DecodeGenericRow<0>(mq, contexts.data(), in, at, at_count, at_in_registers, bitmap); break;
            case 1: DecodeGenericRow<1>(mq, contexts.data(), in, at, at_count, at_in_registers, bitmap); break;
            case 2: DecodeGenericRow<2>(mq, contexts.data(), in, at, at_count, at_in_registers, bitmap); break;
            default: DecodeGenericRow<3>(mq, contexts.data(), in, at, at_count, at_in_registers, bitmap); break;
        }
    }
}

namespace {

uint32_t RefinementContext(const BilevelBitmap& out, const RefinementParams& p, int32_t x, int32_t y) {
    const BilevelBitmap& r = *p.reference;
    const int64_t rx = int64_t{x} - p.dx, ry = int64_t{y} - p.dy;
    uint32_t cx = 0;
    if (p.gr_template == 0) {
        cx |= static_cast<uint32_t>(out.Get(x - 1, y)) << 0;
        cx |= static_cast<uint32_t>(out.Get(x + 1, y - 1)) << 1;
        cx |= static_cast<uint32_t>(out.Get(x, y - 1)) << 2;
        cx |= static_cast<uint32_t>(out.Get(int64_t{x} + p.at[0], int64_t{y} + p.at[1])) << 3;
        cx |= static_cast<uint32_t>(r.Get(rx + 1, ry + 1)) << 4;
        cx |= static_cast<uint32_t>(r.Get(rx, ry + 1)) << 5;
        cx |= static_cast<uint32_t>(r.Get(rx - 1, ry + 1)) << 6;
        cx |= static_cast<uint32_t>(r.Get(rx + 1, ry)) << 7;
        cx |= static_cast<uint32_t>(r.Get(rx, ry)) << 8;
        cx |= static_cast<uint32_t>(r.Get(rx - 1, ry)) << 9;
        cx |= static_cast<uint32_t>(r.Get(rx + 1, ry - 1)) << 10;
        cx |= static_cast<uint32_t>(r.Get(rx, ry - 1)) << 11;
        cx |= static_cast<uint32_t>(r.Get(rx + p.at[2], ry + p.at[3])) << 12;
    } else {
        cx |= static_cast<uint32_t>(out.Get(x - 1, y)) << 0;
        cx |= static_cast<uint32_t>(out.Get(x + 1, y - 1)) << 1;
        cx |= static_cast<uint32_t>(out.Get(x, y - 1)) << 2;
        cx |= static_cast<uint32_t>(out.Get(x - 1, y - 1)) << 3;
        cx |= static_cast<uint32_t>(r.Get(rx + 1, ry + 1)) << 4;
        cx |= static_cast<uint32_t>(r.Get(rx, ry + 1)) << 5;
        cx |= static_cast<uint32_t>(r.Get(rx + 1, ry)) << 6;
        cx |= static_cast<uint32_t>(r.Get(rx, ry)) << 7;
        cx |= static_cast<uint32_t>(r.Get(rx - 1, ry)) << 8;
        cx |= static_cast<uint32_t>(r.Get(rx, ry - 1)) << 9;
    }
    return cx;
}

// The pixel the reference predicts when its 3 x 3 neighbourhood is of one colour, else -1.
int TypicalPixel(const BilevelBitmap& r, int64_t rx, int64_t ry) {
    const int v = r.Get(rx, ry);
    for (int64_t j = -1; j <= 1; ++j) {
        for (int64_t i = -1; i <= 1; ++i) {
            if (r.Get(rx + i, ry + j) != v) return -1;
        }
    }
    return v;
}

}  // namespace

void DecodeRefinementRegion(MqDecoder& mq, std::vector<MqContext>& contexts, BilevelBitmap& bitmap,
                            const RefinementParams& params) {
    static const BilevelBitmap kEmpty;
    RefinementParams p = params;
    if (!p.reference) p.reference = &kEmpty;
    p.gr_template &= 1;
    const uint32_t sltp = p.gr_template == 0 ? 0x0100 : 0x0080;
    int ltp = 0;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        if (p.tpgron) ltp ^= mq.Decode(contexts[sltp]);
        for (int32_t x = 0; x < bitmap.width; ++x) {
            if (ltp) {
                const int typical = TypicalPixel(*p.reference, int64_t{x} - p.dx, int64_t{y} - p.dy);
                if (typical >= 0) {
                    bitmap.Set(x, y, typical);
                    continue;
                }
            }
            bitmap.Set(x, y, mq.Decode(contexts[RefinementContext(bitmap, p, x, y)]));
        }
    }
}

}  // namespace halvora
