// IFF ILBM (and the chunky PBM variant of LBM files): bit-planar rows, ByteRun1-compressed or
// plain, with a CMAP palette for up to 8 planes and 24 planes for true colour.
#include "platform/dib/dib_codecs.h"

#include <algorithm>

namespace halvora::dibcodec {

namespace {

// ByteRun1: n in 0..127 copies n + 1 bytes, -1..-127 repeats the next byte 1 - n times.
void Unpack(Input in, size_t& at, size_t end, uint8_t* dst, size_t n) {
    size_t o = 0;
    while (o < n && at < end) {
        const auto c = static_cast<int8_t>(in[at++]);
        if (c >= 0) {
            for (int i = 0; i <= c && at < end; ++i, ++at)
                if (o < n) dst[o++] = in[at];
        } else if (c != -128) {
            if (at >= end) break;
            const uint8_t v = in[at++];
            for (int i = 0; i < 1 - c; ++i)
                if (o < n) dst[o++] = v;
        }
    }
}

void Pack(const uint8_t* s, size_t n, Bytes& out) {
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && s[i + run] == s[i]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(s[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && s[i + lit] == s[i + lit + 1])) ++lit;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), s + i, s + i + lit);
        i += lit;
    }
}

}  // namespace

bool ReadIff(Input in, dib& d) {
    if (in.size() < 12 || Be32(in, 0) != 0x464F524D) return false;  // "FORM"
    const uint32_t form = Be32(in, 8);
    const bool chunky = form == 0x50424D20;  // "PBM "
    if (form != 0x494C424D && !chunky) return false;  // "ILBM"
    const size_t end = std::min<size_t>(in.size(), static_cast<size_t>(Be32(in, 4)) + 8);
    int32_t w = 0, h = 0;
    uint32_t planes = 0, masking = 0, compression = 0;
    bool header = false;
    FlatPicture f;
    size_t body = 0, bodyend = 0;
    for (size_t at = 12; at + 8 <= end;) {
        const uint32_t id = Be32(in, at), len = Be32(in, at + 4);
        const size_t data = at + 8;
        if (len > end - data) break;
        if (id == 0x424D4844 && len >= 20) {  // BMHD
            w = static_cast<int32_t>(Be16(in, data)), h = static_cast<int32_t>(Be16(in, data + 2));
            planes = in[data + 8], masking = in[data + 9], compression = in[data + 10];
            header = true;
        } else if (id == 0x434D4150) {  // CMAP
            for (size_t i = 0; i + 3 <= len && i / 3 < 256; i += 3)
                f.palette.push_back(RGBQUAD{in[data + i + 2], in[data + i + 1], in[data + i], 0});
        } else if (id == 0x424F4459) {  // BODY
            body = data, bodyend = data + len;
        }
        at = data + len + (len & 1);
    }
    if (!header || body == 0 || w <= 0 || h <= 0 || compression > 1) return false;
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxDibPixels) return false;
    const bool truecolour = !chunky && planes == 24;
    if (!truecolour && (planes < 1 || planes > 8)) return false;
    if (!truecolour && f.palette.empty()) {
        const uint32_t n = 1u << planes;
        for (uint32_t i = 0; i < n; ++i) {
            const auto g = static_cast<uint8_t>(n > 1 ? i * 255 / (n - 1) : 0);
            f.palette.push_back(RGBQUAD{g, g, g, 0});
        }
    }
    f.width = w, f.height = h, f.indexed = !truecolour;
    f.pixels.assign(static_cast<size_t>(w) * h * (truecolour ? 3 : 1), 0);
    const size_t rowbytes = chunky ? static_cast<size_t>(w) + (w & 1) : ((static_cast<size_t>(w) + 15) / 16) * 2;
    const size_t rows_per_line = chunky ? 1 : planes + (masking == 1 ? 1 : 0);
    std::vector<uint8_t> line(rowbytes * rows_per_line);
    size_t at = body;
    for (int32_t y = 0; y < h; ++y) {
        std::fill(line.begin(), line.end(), 0);
        if (compression == 1) {
            for (size_t p = 0; p < rows_per_line; ++p) Unpack(in, at, bodyend, line.data() + p * rowbytes, rowbytes);
        } else {
            const size_t k = std::min(line.size(), bodyend > at ? bodyend - at : 0);
            std::copy_n(in.data() + at, k, line.begin());
            at += k;
        }
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (chunky) {
                f.pixels[i] = line[x];
                continue;
            }
            uint32_t v = 0;
            for (uint32_t p = 0; p < planes; ++p)
                v |= static_cast<uint32_t>(line[p * rowbytes + (x >> 3)] >> (7 - (x & 7)) & 1) << p;
            if (truecolour) {
                f.pixels[3 * i] = static_cast<uint8_t>(v >> 16), f.pixels[3 * i + 1] = static_cast<uint8_t>(v >> 8);
                f.pixels[3 * i + 2] = static_cast<uint8_t>(v);
            } else {
                f.pixels[i] = static_cast<uint8_t>(v < f.palette.size() ? v : 0);
            }
        }
    }
    return FromFlat(f, d);
}

bool WriteIff(const dib& d, Bytes& out) {
    FlatPicture f;
    if (!Flatten(d, f) || f.width > 65535 || f.height > 65535) return false;
    const uint32_t planes = f.indexed ? static_cast<uint32_t>(DibBitCount(d)) : 24;
    const size_t rowbytes = ((static_cast<size_t>(f.width) + 15) / 16) * 2;
    Bytes bmhd, cmap, body;
    PutBe16(bmhd, static_cast<uint32_t>(f.width));
    PutBe16(bmhd, static_cast<uint32_t>(f.height));
    PutBe32(bmhd, 0);
    bmhd.push_back(static_cast<uint8_t>(planes));
    bmhd.push_back(0);  // no mask
    bmhd.push_back(1);  // ByteRun1
    bmhd.push_back(0);
    PutBe16(bmhd, 0);
    bmhd.push_back(1), bmhd.push_back(1);
    PutBe16(bmhd, static_cast<uint32_t>(f.width));
    PutBe16(bmhd, static_cast<uint32_t>(f.height));
    for (const RGBQUAD& q : f.palette) cmap.push_back(q.rgbRed), cmap.push_back(q.rgbGreen), cmap.push_back(q.rgbBlue);
    std::vector<uint8_t> plane(rowbytes);
    for (int32_t y = 0; y < f.height; ++y)
        for (uint32_t p = 0; p < planes; ++p) {
            std::fill(plane.begin(), plane.end(), 0);
            for (int32_t x = 0; x < f.width; ++x) {
                const size_t i = static_cast<size_t>(y) * f.width + x;
                const uint32_t v = f.indexed ? f.pixels[i]
                                             : static_cast<uint32_t>(f.pixels[3 * i]) << 16 | f.pixels[3 * i + 1] << 8 |
                                                   f.pixels[3 * i + 2];
                plane[x >> 3] |= static_cast<uint8_t>((v >> p & 1) << (7 - (x & 7)));
            }
            Pack(plane.data(), plane.size(), body);
        }
    auto chunk = [&out](const char* id, const Bytes& data) {
        out.insert(out.end(), id, id + 4);
        PutBe32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() & 1) out.push_back(0);
    };
    out.assign({'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M'});
    chunk("BMHD", bmhd);
    if (!cmap.empty()) chunk("CMAP", cmap);
    chunk("BODY", body);
    const auto size = static_cast<uint32_t>(out.size() - 8);
    out[4] = static_cast<uint8_t>(size >> 24), out[5] = static_cast<uint8_t>(size >> 16);
    out[6] = static_cast<uint8_t>(size >> 8), out[7] = static_cast<uint8_t>(size);
    return true;
}

}  // namespace halvora::dibcodec
