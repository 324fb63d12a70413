// Fixed-point resampling with precomputed source columns; rows are walked in storage order.
#include "platform/dib/dib_resize.h"

#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace halvora {

namespace {

uint8_t* StoredRow(dib& d, int32_t r) { return d.poi + static_cast<size_t>(r) * d.bytew; }
const uint8_t* StoredRow(const dib& d, int32_t r) { return d.poi + static_cast<size_t>(r) * d.bytew; }

void Bilinear(const dib& s, dib& t, int64_t sx, int64_t sy) {
    const int32_t w = DibWidth(s), h = DibHeight(s), breit = DibWidth(t), hoch = DibHeight(t);
    std::vector<int32_t> x0(static_cast<size_t>(breit)), x1(static_cast<size_t>(breit)), fx(static_cast<size_t>(breit));
    for (int32_t x = 0; x < breit; ++x) {
        const int64_t p = x * sx;
        x0[static_cast<size_t>(x)] = static_cast<int32_t>(p >> 10);
        x1[static_cast<size_t>(x)] = std::min(x0[static_cast<size_t>(x)] + 1, w - 1);
        fx[static_cast<size_t>(x)] = static_cast<int32_t>(p & 1023);
    }
    for (int32_t r = 0; r < hoch; ++r) {
        const int64_t p = r * sy;
        const int32_t y0 = static_cast<int32_t>(p >> 10), y1 = std::min(y0 + 1, h - 1), fy = static_cast<int32_t>(p & 1023);
        const uint8_t* a = StoredRow(s, y0);
        const uint8_t* b = StoredRow(s, y1);
        uint8_t* out = StoredRow(t, r);
        for (int32_t x = 0; x < breit; ++x) {
            const int32_t c0 = 3 * x0[static_cast<size_t>(x)], c1 = 3 * x1[static_cast<size_t>(x)];
            const int32_t tx = fx[static_cast<size_t>(x)];
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t top = ((1023 - tx) * a[c0 + c] + tx * a[c1 + c]) >> 10;
                const int32_t bottom = ((1023 - tx) * b[c0 + c] + tx * b[c1 + c]) >> 10;
                out[3 * x + c] = static_cast<uint8_t>(((1023 - fy) * top + fy * bottom) >> 10);
            }
        }
    }
}

}  // namespace

dib ResizePicture(const dib& source, int32_t breit, int32_t hoch, bool interpol, ResizeRules rules) {
    if (source.poi == nullptr) return {};
    if (rules.zeroToOne) {
        breit = std::max(breit, 1);
        hoch = std::max(hoch, 1);
    }
    if (breit < 1 || hoch < 1) return {};
    const int32_t w = DibWidth(source), h = DibHeight(source), bits = DibBitCount(source);
    dib t;
    newdib(t, breit, hoch, bits, bits <= 8 ? source.pmi->bmiColors.data() : nullptr, bits <= 8 ? 1 << bits : 0);
    if (t.poi == nullptr) return {};
    const int64_t sx = static_cast<int64_t>(w) * 1024 / breit, sy = static_cast<int64_t>(h) * 1024 / hoch;
    if (bits == 24 && interpol && breit >= w && hoch >= h) {
        Bilinear(source, t, sx, sy);
        return t;
    }
    std::vector<int32_t> cols(static_cast<size_t>(breit));
    for (int32_t x = 0; x < breit; ++x) cols[static_cast<size_t>(x)] = static_cast<int32_t>(x * sx >> 10);
    for (int32_t r = 0; r < hoch; ++r) {
        const int32_t sr = static_cast<int32_t>(r * sy >> 10);
        if (bits == 1 && rules.oneBitRowsFromTop) {
            for (int32_t x = 0; x < breit; ++x) setpixel(t, x, r, getpixel(source, cols[static_cast<size_t>(x)], sr));
            continue;
        }
        const uint8_t* in = StoredRow(source, sr);
        uint8_t* out = StoredRow(t, r);
        for (int32_t x = 0; x < breit; ++x) {
            const int32_t c = cols[static_cast<size_t>(x)];
            switch (bits) {
                case 1:
                    if (in[c >> 3] >> (7 - (c & 7)) & 1) out[x >> 3] = static_cast<uint8_t>(out[x >> 3] | 0x80 >> (x & 7));
                    break;
                case 4: {
                    const int32_t v = (c & 1) ? in[c >> 1] & 0x0F : in[c >> 1] >> 4;
                    out[x >> 1] = static_cast<uint8_t>(out[x >> 1] | ((x & 1) ? v : v << 4));
                    break;
                }
                case 8: out[x] = in[c]; break;
                case 24: std::memcpy(out + 3 * x, in + 3 * c, 3); break;
                default: break;
            }
        }
    }
    return t;
}

}  // namespace halvora
