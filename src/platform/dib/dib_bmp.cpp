// BMP, DIB and RLE files: the picture's own layout on disk, uncompressed or run-length encoded
// (RLE8, RLE4 read; RLE8 written).
#include "platform/dib/dib_codecs.h"

#include <algorithm>

namespace halvora::dibcodec {

namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

// Expands RLE8/RLE4 data into bottom-up rows of the picture; runs are clipped to the picture.
bool DecodeRle(Input in, size_t at, bool four, dib& d) {
    const int32_t w = DibWidth(d), h = DibHeight(d);
    int32_t x = 0, y = 0;  // y counts bitmap rows from the bottom
    auto put = [&](uint8_t v) {
        if (x < w && y < h) {
            uint8_t* row = d.poi + static_cast<size_t>(y) * d.bytew;
            if (four)
                row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F))
                                      : static_cast<uint8_t>((row[x >> 1] & 0x0F) | v << 4);
            else
                row[x] = v;
        }
        ++x;
    };
    while (at + 1 < in.size() && y < h) {
        const uint8_t count = in[at], value = in[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count && x <= w; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // delta
            if (at + 1 >= in.size()) break;
            x += in[at];
            y += in[at + 1];
            at += 2;
        } else {  // absolute run
            const size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > in.size()) return false;
            for (int i = 0; i < value && x <= w; ++i)
                put(four ? ((i & 1) ? in[at + i / 2] & 0x0F : in[at + i / 2] >> 4) : in[at + i]);
            at += (bytes + 1) & ~size_t{1};
        }
    }
    return true;
}

int Shift(uint32_t mask) {
    int s = 0;
    if (mask == 0) return 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int Width(uint32_t mask) {
    mask >>= Shift(mask);
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}

uint8_t Channel(uint32_t v, uint32_t mask) {
    const int n = Width(mask);
    if (n == 0) return 0;
    const uint32_t c = (v & mask) >> Shift(mask);
    return static_cast<uint8_t>(c * 255 / ((1u << n) - 1));
}

}  // namespace

bool ReadBmp(Input in, dib& d) {
    if (in.size() < 26 || in[0] != 'B' || in[1] != 'M') return false;
    const uint32_t offbits = Le32(in, 10);
    const uint32_t hsize = Le32(in, 14);
    int32_t w, h;
    uint32_t bits, compression = kBiRgb, clrused = 0;
    size_t palette_entry = 4;
    if (hsize == 12) {
        w = static_cast<int32_t>(Le16(in, 18));
        h = static_cast<int32_t>(static_cast<int16_t>(Le16(in, 20)));
        bits = Le16(in, 24);
        palette_entry = 3;
    } else if (hsize >= 40 && 14 + static_cast<size_t>(hsize) <= in.size()) {
        w = static_cast<int32_t>(Le32(in, 18));
        h = static_cast<int32_t>(Le32(in, 22));
        bits = Le16(in, 28);
        compression = Le32(in, 30);
        clrused = Le32(in, 46);
    } else {
        return false;
    }
    const bool topdown = h < 0;
    if (h == INT32_MIN || w <= 0 || h == 0) return false;
    if (topdown) h = -h;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == kBiBitfields) {
        if (bits != 16 && bits != 32) return false;
        const size_t at = 54;  // masks follow a 40-byte header or sit inside a longer one at the same place
        masks[0] = Le32(in, at), masks[1] = Le32(in, at + 4), masks[2] = Le32(in, at + 8);
    } else if (compression == kBiRle8 ? bits != 8 : compression == kBiRle4 ? bits != 4 : compression != kBiRgb) {
        return false;
    }
    const bool to24 = bits == 16 || bits == 32;
    newdib(d, w, h, to24 ? 24 : static_cast<int32_t>(bits));
    if (d.poi == nullptr) return false;
    if (bits <= 8) {
        const uint32_t entries = 1u << bits;
        const uint32_t count = clrused == 0 || clrused > entries ? entries : clrused;
        const size_t at = 14 + hsize;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = at + i * palette_entry;
            if (e + 3 > in.size()) return false;
            d.SetPaletteEntry(static_cast<int>(i), in[e + 2], in[e + 1], in[e]);
        }
        d.ispal = 1;
    }
    if (offbits >= in.size()) return false;
    if (compression == kBiRle8 || compression == kBiRle4) return DecodeRle(in, offbits, compression == kBiRle4, d);
    const int32_t stride = DibStride(w, static_cast<int32_t>(bits));
    if (static_cast<uint64_t>(offbits) + static_cast<uint64_t>(stride) * static_cast<uint64_t>(h) > in.size())
        return false;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* src = in.data() + offbits + static_cast<size_t>(r) * stride;
        const int32_t bottom_row = topdown ? h - 1 - r : r;
        uint8_t* dst = d.poi + static_cast<size_t>(bottom_row) * d.bytew;
        if (!to24) {
            std::copy(src, src + d.bytew, dst);
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = bits == 16 ? Le16(in, offbits + static_cast<size_t>(r) * stride + 2 * x)
                                          : Le32(in, offbits + static_cast<size_t>(r) * stride + 4 * x);
            dst[3 * x] = Channel(v, masks[2]);
            dst[3 * x + 1] = Channel(v, masks[1]);
            dst[3 * x + 2] = Channel(v, masks[0]);
        }
    }
    return true;
}

namespace {

void EncodeRle8Row(const uint8_t* row, int32_t w, Bytes& out) {
    int32_t x = 0;
    while (x < w) {
        int32_t run = 1;
        while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
        if (run >= 3 || w - x < 3) {
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        // literal stretch up to the next run of three
        int32_t lit = 0;
        while (x + lit < w && lit < 255) {
            if (x + lit + 2 < w && row[x + lit] == row[x + lit + 1] && row[x + lit] == row[x + lit + 2]) break;
            ++lit;
        }
        if (lit < 3) {
            for (int32_t i = 0; i < lit; ++i) {
                out.push_back(1);
                out.push_back(row[x + i]);
            }
        } else {
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(lit));
            out.insert(out.end(), row + x, row + x + lit);
            if (lit & 1) out.push_back(0);
        }
        x += lit;
    }
    out.push_back(0);
    out.push_back(0);
}

}  // namespace

bool WriteBmp(const dib& d, bool rle, Bytes& out) {
    if (d.poi == nullptr) return false;
    const int32_t w = DibWidth(d), h = DibHeight(d), bits = DibBitCount(d);
    if (w <= 0 || h <= 0) return false;
    const bool palette = bits <= 8;
    FlatPicture flat;
    const bool rle8 = rle && palette;
    if (rle8 && !Flatten(d, flat)) return false;
    const int32_t outbits = rle8 ? 8 : bits;
    const uint32_t colours = outbits <= 8 ? (1u << outbits) : 0;
    Bytes data;
    if (rle8) {
        for (int32_t r = h - 1; r >= 0; --r) EncodeRle8Row(flat.pixels.data() + static_cast<size_t>(r) * w, w, data);
        data.push_back(0);
        data.push_back(1);
    } else {
        data.assign(d.poi, d.poi + static_cast<size_t>(d.bytew) * h);
    }
    const uint32_t offbits = 14 + 40 + colours * 4;
    out.clear();
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, offbits + static_cast<uint32_t>(data.size()));
    PutLe32(out, 0);
    PutLe32(out, offbits);
    PutLe32(out, 40);
    PutLe32(out, static_cast<uint32_t>(w));
    PutLe32(out, static_cast<uint32_t>(h));
    PutLe16(out, 1);
    PutLe16(out, static_cast<uint32_t>(outbits));
    PutLe32(out, rle8 ? kBiRle8 : kBiRgb);
    PutLe32(out, static_cast<uint32_t>(data.size()));
    PutLe32(out, 3780);
    PutLe32(out, 3780);
    PutLe32(out, colours);
    PutLe32(out, 0);
    for (uint32_t i = 0; i < colours; ++i) {
        const RGBQUAD q = (rle8 && i >= flat.palette.size()) ? RGBQUAD{} : d.pmi->bmiColors[i];
        out.push_back(q.rgbBlue);
        out.push_back(q.rgbGreen);
        out.push_back(q.rgbRed);
        out.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

}  // namespace halvora::dibcodec
