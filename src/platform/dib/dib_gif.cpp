// GIF through giflib on memory: the first image on its logical screen, as a palette picture.
// Pictures of more than 256 colours are written with a fixed 3-3-2 colour cube.
#include "platform/dib/dib_codecs.h"
#include "platform/lazy_giflib.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace halvora::dibcodec {

namespace {

struct Reader {
    Input in;
    size_t pos = 0;
};

int ReadFn(GifFileType* gif, GifByteType* buf, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    if (n <= 0 || r->pos >= r->in.size()) return 0;
    const size_t k = std::min<size_t>(static_cast<size_t>(n), r->in.size() - r->pos);
    std::memcpy(buf, r->in.data() + r->pos, k);
    r->pos += k;
    return static_cast<int>(k);
}

int WriteFn(GifFileType* gif, const GifByteType* buf, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), buf, buf + n);
    return n;
}

}  // namespace

bool ReadGif(Input in, dib& d) {
    const GiflibFunctions& gl = Giflib();
    if (!gl.complete) return false;
    Reader r{in};
    int err = 0;
    GifFileType* gif = gl.dOpen(&r, ReadFn, &err);
    if (gif == nullptr) return false;
    bool ok = false;
    if (gl.dSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& img = gif->SavedImages[0];
        const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
        int32_t w = gif->SWidth, h = gif->SHeight;
        if (w <= 0 || h <= 0) w = img.ImageDesc.Width, h = img.ImageDesc.Height;
        if (map != nullptr && w > 0 && h > 0 && static_cast<uint64_t>(w) * static_cast<uint64_t>(h) <= kMaxDibPixels) {
            FlatPicture f;
            f.width = w;
            f.height = h;
            f.indexed = true;
            for (int i = 0; i < map->ColorCount && i < 256; ++i)
                f.palette.push_back(RGBQUAD{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0});
            const auto background = static_cast<uint8_t>(gif->SBackGroundColor < map->ColorCount ? gif->SBackGroundColor : 0);
            f.pixels.assign(static_cast<size_t>(w) * h, background);
            const GifImageDesc& desc = img.ImageDesc;
            for (int y = 0; y < desc.Height; ++y) {
                const int64_t ty = static_cast<int64_t>(desc.Top) + y;
                if (ty < 0 || ty >= h) continue;
                for (int x = 0; x < desc.Width; ++x) {
                    const int64_t tx = static_cast<int64_t>(desc.Left) + x;
                    if (tx < 0 || tx >= w) continue;
                    const GifByteType v = img.RasterBits[static_cast<size_t>(y) * desc.Width + x];
                    f.pixels[static_cast<size_t>(ty) * w + static_cast<size_t>(tx)] = v < f.palette.size() ? v : 0;
                }
            }
            ok = FromFlat(f, d);
        }
    }
    gl.dCloseFile(gif, &err);
    return ok;
}

namespace {

// Palette indexes for a 24-bit picture: its own colours when there are at most 256, else the
// 3-3-2 cube.
void Reduce(FlatPicture& f) {
    std::map<uint32_t, uint8_t> seen;
    const size_t n = static_cast<size_t>(f.width) * f.height;
    std::vector<uint8_t> idx(n);
    bool fits = true;
    for (size_t i = 0; i < n && fits; ++i) {
        const uint32_t c = f.pixels[3 * i] | f.pixels[3 * i + 1] << 8 | static_cast<uint32_t>(f.pixels[3 * i + 2]) << 16;
        auto it = seen.find(c);
        if (it == seen.end()) {
            if (seen.size() == 256) {
                fits = false;
                break;
            }
            it = seen.emplace(c, static_cast<uint8_t>(seen.size())).first;
            f.palette.push_back(RGBQUAD{f.pixels[3 * i], f.pixels[3 * i + 1], f.pixels[3 * i + 2], 0});
        }
        idx[i] = it->second;
    }
    if (!fits) {
        f.palette.clear();
        for (int i = 0; i < 256; ++i)
            f.palette.push_back(RGBQUAD{static_cast<uint8_t>((i & 3) * 85), static_cast<uint8_t>((i >> 2 & 7) * 255 / 7),
                                        static_cast<uint8_t>((i >> 5) * 255 / 7), 0});
        for (size_t i = 0; i < n; ++i)
            idx[i] = static_cast<uint8_t>((f.pixels[3 * i + 2] >> 5) << 5 | (f.pixels[3 * i + 1] >> 5) << 2 |
                                          f.pixels[3 * i] >> 6);
    }
    f.pixels = std::move(idx);
    f.indexed = true;
}

}  // namespace

bool WriteGif(const dib& d, Bytes& out) {
    const GiflibFunctions& gl = Giflib();
    if (!gl.complete) return false;
    FlatPicture f;
    if (!Flatten(d, f)) return false;
    if (!f.indexed) Reduce(f);
    int colours = 2;
    while (colours < static_cast<int>(f.palette.size())) colours *= 2;
    ColorMapObject* map = gl.makeMapObject(colours, nullptr);
    if (map == nullptr) return false;
    for (int i = 0; i < colours; ++i) {
        const RGBQUAD q = i < static_cast<int>(f.palette.size()) ? f.palette[static_cast<size_t>(i)] : RGBQUAD{};
        map->Colors[i] = GifColorType{q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    out.clear();
    int err = 0;
    GifFileType* gif = gl.eOpen(&out, WriteFn, &err);
    if (gif == nullptr) {
        gl.freeMapObject(map);
        return false;
    }
    bool ok = gl.ePutScreenDesc(gif, f.width, f.height, 8, 0, map) == GIF_OK &&
              gl.ePutImageDesc(gif, 0, 0, f.width, f.height, false, nullptr) == GIF_OK;
    for (int32_t y = 0; y < f.height && ok; ++y)
        ok = gl.ePutLine(gif, f.pixels.data() + static_cast<size_t>(y) * f.width, f.width) == GIF_OK;
    if (gl.eCloseFile(gif, &err) != GIF_OK) ok = false;
    gl.freeMapObject(map);
    return ok && !out.empty();
}

}  // namespace halvora::dibcodec
