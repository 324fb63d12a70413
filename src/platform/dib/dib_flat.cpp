// Conversions between `dib` pictures and plain top-down pixel arrays, which the format codecs
// read and write, and the byte writers they share.
#include "platform/dib/dib_codecs.h"

namespace halvora::dibcodec {

void PutLe16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(Bytes& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}
void PutBe16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void PutBe32(Bytes& out, uint32_t v) {
    PutBe16(out, v >> 16);
    PutBe16(out, v & 0xFFFF);
}

bool Flatten(const dib& d, FlatPicture& f) {
    if (d.poi == nullptr) return false;
    const int32_t w = DibWidth(d), h = DibHeight(d), bits = DibBitCount(d);
    if (w <= 0 || h <= 0) return false;
    f.width = w;
    f.height = h;
    f.indexed = bits <= 8;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    f.pixels.assign(f.indexed ? n : n * 3, 0);
    if (f.indexed) {
        f.colours = 1 << bits;
        f.palette.assign(d.pmi->bmiColors.begin(), d.pmi->bmiColors.begin() + f.colours);
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = d.TopRow(y);
        uint8_t* dst = f.pixels.data() + static_cast<size_t>(y) * w * (f.indexed ? 1 : 3);
        for (int32_t x = 0; x < w; ++x) {
            switch (bits) {
                case 1: dst[x] = row[x >> 3] >> (7 - (x & 7)) & 1; break;
                case 4: dst[x] = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; break;
                case 8: dst[x] = row[x]; break;
                case 16: {
                    const uint32_t v = static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
                    dst[3 * x] = static_cast<uint8_t>((v & 0x1F) * 255 / 31);
                    dst[3 * x + 1] = static_cast<uint8_t>((v >> 5 & 0x1F) * 255 / 31);
                    dst[3 * x + 2] = static_cast<uint8_t>((v >> 10 & 0x1F) * 255 / 31);
                    break;
                }
                case 24:
                case 32: {
                    const int32_t bpp = bits / 8;
                    dst[3 * x] = row[bpp * x];
                    dst[3 * x + 1] = row[bpp * x + 1];
                    dst[3 * x + 2] = row[bpp * x + 2];
                    break;
                }
                default: return false;
            }
        }
    }
    return true;
}

bool FromFlat(const FlatPicture& f, dib& d) {
    d.Release();
    if (f.width <= 0 || f.height <= 0) return false;
    const size_t n = static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
    if (f.pixels.size() < (f.indexed ? n : n * 3)) return false;
    if (!f.indexed) {
        newdib(d, f.width, f.height, 24);
        if (d.poi == nullptr) return false;
        for (int32_t y = 0; y < f.height; ++y) {
            const uint8_t* src = f.pixels.data() + static_cast<size_t>(y) * f.width * 3;
            std::copy(src, src + static_cast<size_t>(f.width) * 3, d.TopRow(y));
        }
        return true;
    }
    const int32_t colours = static_cast<int32_t>(f.palette.size());
    const int32_t bits = colours <= 2 ? 1 : (colours <= 16 ? 4 : 8);
    newdib(d, f.width, f.height, bits);
    if (d.poi == nullptr) return false;
    for (int32_t i = 0; i < colours && i < 256; ++i)
        d.SetPaletteEntry(i, f.palette[static_cast<size_t>(i)].rgbRed, f.palette[static_cast<size_t>(i)].rgbGreen,
                          f.palette[static_cast<size_t>(i)].rgbBlue);
    for (int32_t i = colours; i < (1 << bits); ++i) d.SetPaletteEntry(i, 0, 0, 0);
    d.ispal = 1;
    for (int32_t y = 0; y < f.height; ++y) {
        const uint8_t* src = f.pixels.data() + static_cast<size_t>(y) * f.width;
        for (int32_t x = 0; x < f.width; ++x) setpixel(d, x, y, src[x]);
    }
    return true;
}

}  // namespace halvora::dibcodec
