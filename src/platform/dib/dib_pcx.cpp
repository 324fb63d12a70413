// ZSoft PCX, version 5: 1-bit, 16-colour (four bit planes), 256-colour and 24-bit (three byte
// planes) pictures, run-length encoded.
#include "platform/dib/dib_codecs.h"

#include <algorithm>

namespace halvora::dibcodec {

bool ReadPcx(Input in, dib& d) {
    if (in.size() < 128 || in[0] != 0x0A || in[2] != 1) return false;
    const uint32_t bits = in[3];
    const int32_t w = static_cast<int32_t>(Le16(in, 8)) - static_cast<int32_t>(Le16(in, 4)) + 1;
    const int32_t h = static_cast<int32_t>(Le16(in, 10)) - static_cast<int32_t>(Le16(in, 6)) + 1;
    const uint32_t planes = in[65];
    const uint32_t line = Le16(in, 66);
    if (w <= 0 || h <= 0 || line == 0 || line * 8 < static_cast<uint32_t>(w) * bits) return false;
    const bool mono = bits == 1 && planes == 1, ega = bits == 1 && planes == 4;
    const bool vga = bits == 8 && planes == 1, rgb = bits == 8 && planes == 3;
    if (!mono && !ega && !vga && !rgb) return false;
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxDibPixels) return false;
    // Decode every scan line: planes x line bytes.
    const size_t scan = static_cast<size_t>(planes) * line;
    std::vector<uint8_t> data(scan * static_cast<size_t>(h), 0);
    size_t at = 128, o = 0;
    while (o < data.size() && at < in.size()) {
        uint8_t b = in[at++];
        size_t count = 1;
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            if (at >= in.size()) break;
            b = in[at++];
        }
        for (size_t i = 0; i < count && o < data.size(); ++i) data[o++] = b;
    }
    FlatPicture f;
    f.width = w;
    f.height = h;
    f.indexed = !rgb;
    f.pixels.assign(static_cast<size_t>(w) * h * (rgb ? 3 : 1), 0);
    if (mono) {
        // The header's first two colours, unless they are the same (often both zero): then black
        // and white.
        const bool given = in[16] != in[19] || in[17] != in[20] || in[18] != in[21];
        f.palette = given ? std::vector<RGBQUAD>{RGBQUAD{in[18], in[17], in[16], 0}, RGBQUAD{in[21], in[20], in[19], 0}}
                          : std::vector<RGBQUAD>{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    } else if (ega) {
        for (int i = 0; i < 16; ++i) f.palette.push_back(RGBQUAD{in[16 + 3 * i + 2], in[16 + 3 * i + 1], in[16 + 3 * i], 0});
    } else if (vga) {
        if (in.size() < 769 || in[in.size() - 769] != 0x0C) return false;
        const size_t p = in.size() - 768;
        for (int i = 0; i < 256; ++i) f.palette.push_back(RGBQUAD{in[p + 3 * i + 2], in[p + 3 * i + 1], in[p + 3 * i], 0});
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = data.data() + scan * static_cast<size_t>(y);
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (mono) {
                f.pixels[i] = s[x >> 3] >> (7 - (x & 7)) & 1;
            } else if (ega) {
                uint8_t v = 0;
                for (uint32_t p = 0; p < 4; ++p) v |= static_cast<uint8_t>((s[p * line + (x >> 3)] >> (7 - (x & 7)) & 1) << p);
                f.pixels[i] = v;
            } else if (vga) {
                f.pixels[i] = s[x];
            } else {
                f.pixels[3 * i] = s[2 * line + x], f.pixels[3 * i + 1] = s[line + x], f.pixels[3 * i + 2] = s[x];
            }
        }
    }
    return FromFlat(f, d);
}

namespace {

void EncodeLine(const uint8_t* s, size_t n, Bytes& out) {
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 63 && s[i + run] == s[i]) ++run;
        if (run > 1 || (s[i] & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(s[i]);
        i += run;
    }
}

}  // namespace

bool WritePcx(const dib& d, Bytes& out) {
    FlatPicture f;
    if (!Flatten(d, f) || f.width > 65535 || f.height > 65535) return false;
    const bool mono = f.indexed && DibBitCount(d) == 1;
    const uint32_t planes = f.indexed ? 1 : 3, bits = mono ? 1 : 8;
    uint32_t line = mono ? (static_cast<uint32_t>(f.width) + 7) / 8 : static_cast<uint32_t>(f.width);
    line += line & 1;
    out.assign(128, 0);
    out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = static_cast<uint8_t>(bits);
    out[8] = static_cast<uint8_t>(f.width - 1), out[9] = static_cast<uint8_t>((f.width - 1) >> 8);
    out[10] = static_cast<uint8_t>(f.height - 1), out[11] = static_cast<uint8_t>((f.height - 1) >> 8);
    out[12] = out[14] = 72;
    if (mono)
        for (int i = 0; i < 2; ++i) {
            const RGBQUAD q = f.palette[static_cast<size_t>(i)];
            out[16 + 3 * i] = q.rgbRed, out[17 + 3 * i] = q.rgbGreen, out[18 + 3 * i] = q.rgbBlue;
        }
    out[65] = static_cast<uint8_t>(planes);
    out[66] = static_cast<uint8_t>(line), out[67] = static_cast<uint8_t>(line >> 8);
    out[68] = 1;
    std::vector<uint8_t> scan(static_cast<size_t>(planes) * line);
    for (int32_t y = 0; y < f.height; ++y) {
        std::fill(scan.begin(), scan.end(), 0);
        for (int32_t x = 0; x < f.width; ++x) {
            const size_t i = static_cast<size_t>(y) * f.width + x;
            if (mono)
                scan[x >> 3] |= static_cast<uint8_t>((f.pixels[i] & 1) << (7 - (x & 7)));
            else if (f.indexed)
                scan[x] = f.pixels[i];
            else
                scan[x] = f.pixels[3 * i + 2], scan[line + x] = f.pixels[3 * i + 1], scan[2 * line + x] = f.pixels[3 * i];
        }
        EncodeLine(scan.data(), scan.size(), out);
    }
    if (f.indexed && !mono) {
        out.push_back(0x0C);
        for (size_t i = 0; i < 256; ++i) {
            const RGBQUAD q = i < f.palette.size() ? f.palette[i] : RGBQUAD{};
            out.push_back(q.rgbRed), out.push_back(q.rgbGreen), out.push_back(q.rgbBlue);
        }
    }
    return true;
}

}  // namespace halvora::dibcodec
