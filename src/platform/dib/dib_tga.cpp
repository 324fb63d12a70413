// Truevision TGA: colour-mapped, true-colour and grey pictures, plain or run-length encoded;
// written uncompressed (colour-mapped 8-bit or 24-bit true colour), origin at the bottom left.
#include "platform/dib/dib_codecs.h"

#include <algorithm>

namespace halvora::dibcodec {

bool ReadTga(Input in, dib& d) {
    if (in.size() < 18) return false;
    const uint32_t idlen = in[0], maptype = in[1], type = in[2];
    const uint32_t mapfirst = Le16(in, 3), maplen = Le16(in, 5), mapbits = in[7];
    const auto w = static_cast<int32_t>(Le16(in, 12)), h = static_cast<int32_t>(Le16(in, 14));
    const uint32_t bits = in[16], desc = in[17];
    const uint32_t base = type & ~8u;
    const bool rle = (type & 8) != 0;
    if (maptype > 1 || (base != 1 && base != 2 && base != 3) || w <= 0 || h <= 0) return false;
    if (base == 1 && (maptype != 1 || bits != 8 || (mapbits != 24 && mapbits != 32 && mapbits != 15 && mapbits != 16)))
        return false;
    if (base == 2 && bits != 16 && bits != 24 && bits != 32) return false;
    if (base == 3 && bits != 8) return false;
    const size_t mapentry = (mapbits + 7) / 8;
    size_t at = 18 + idlen;
    FlatPicture f;
    f.width = w;
    f.height = h;
    f.indexed = base != 2;
    if (maptype == 1) {
        if (at + maplen * mapentry > in.size()) return false;
        if (base == 1) {
            for (uint32_t i = 0; i < mapfirst + maplen && i < 256; ++i) {
                if (i < mapfirst) {
                    f.palette.push_back(RGBQUAD{});
                    continue;
                }
                const size_t e = at + (i - mapfirst) * mapentry;
                if (mapentry >= 3)
                    f.palette.push_back(RGBQUAD{in[e], in[e + 1], in[e + 2], 0});
                else {
                    const uint32_t v = Le16(in, e);
                    f.palette.push_back(RGBQUAD{static_cast<uint8_t>((v & 31) * 255 / 31), static_cast<uint8_t>((v >> 5 & 31) * 255 / 31),
                                                static_cast<uint8_t>((v >> 10 & 31) * 255 / 31), 0});
                }
            }
        }
        at += maplen * mapentry;
    }
    if (base == 3)
        for (int i = 0; i < 256; ++i)
            f.palette.push_back(RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0});
    if (f.palette.empty() && f.indexed) return false;
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxDibPixels) return false;
    const size_t bpp = bits / 8, n = static_cast<size_t>(w) * h;
    std::vector<uint8_t> raw(n * bpp, 0);
    if (!rle) {
        if (at + raw.size() > in.size()) return false;
        std::copy_n(in.data() + at, raw.size(), raw.begin());
    } else {
        size_t o = 0;
        while (o < raw.size() && at < in.size()) {
            const uint8_t head = in[at++];
            const size_t count = (head & 0x7F) + 1u;
            if (head & 0x80) {
                if (at + bpp > in.size()) return false;
                for (size_t i = 0; i < count && o < raw.size(); ++i, o += bpp) std::copy_n(in.data() + at, bpp, raw.begin() + o);
                at += bpp;
            } else {
                if (at + count * bpp > in.size()) return false;
                const size_t k = std::min(count * bpp, raw.size() - o);
                std::copy_n(in.data() + at, k, raw.begin() + o);
                o += k;
                at += count * bpp;
            }
        }
    }
    const bool top = (desc & 0x20) != 0;
    f.pixels.assign(f.indexed ? n : n * 3, 0);
    for (int32_t y = 0; y < h; ++y) {
        const size_t srow = static_cast<size_t>(top ? y : h - 1 - y) * w;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* s = raw.data() + (srow + x) * bpp;
            const size_t i = static_cast<size_t>(y) * w + x;
            if (f.indexed) {
                f.pixels[i] = s[0] < f.palette.size() ? s[0] : 0;
            } else if (bpp == 2) {
                const uint32_t v = static_cast<uint32_t>(s[0] | s[1] << 8);
                f.pixels[3 * i] = static_cast<uint8_t>((v & 31) * 255 / 31);
                f.pixels[3 * i + 1] = static_cast<uint8_t>((v >> 5 & 31) * 255 / 31);
                f.pixels[3 * i + 2] = static_cast<uint8_t>((v >> 10 & 31) * 255 / 31);
            } else {
                f.pixels[3 * i] = s[0], f.pixels[3 * i + 1] = s[1], f.pixels[3 * i + 2] = s[2];
            }
        }
    }
    return FromFlat(f, d);
}

bool WriteTga(const dib& d, Bytes& out) {
    FlatPicture f;
    if (!Flatten(d, f) || f.width > 65535 || f.height > 65535) return false;
    out.assign(18, 0);
    out[1] = f.indexed ? 1 : 0;
    out[2] = f.indexed ? 1 : 2;
    if (f.indexed) {
        out[5] = static_cast<uint8_t>(f.palette.size()), out[6] = static_cast<uint8_t>(f.palette.size() >> 8);
        out[7] = 24;
    }
    out[12] = static_cast<uint8_t>(f.width), out[13] = static_cast<uint8_t>(f.width >> 8);
    out[14] = static_cast<uint8_t>(f.height), out[15] = static_cast<uint8_t>(f.height >> 8);
    out[16] = f.indexed ? 8 : 24;
    for (const RGBQUAD& q : f.palette) out.push_back(q.rgbBlue), out.push_back(q.rgbGreen), out.push_back(q.rgbRed);
    const size_t px = f.indexed ? 1 : 3;
    for (int32_t y = f.height - 1; y >= 0; --y) {
        const uint8_t* s = f.pixels.data() + static_cast<size_t>(y) * f.width * px;
        out.insert(out.end(), s, s + static_cast<size_t>(f.width) * px);
    }
    return true;
}

}  // namespace halvora::dibcodec
