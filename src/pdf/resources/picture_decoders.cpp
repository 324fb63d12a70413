// The image decoders of one picture, all in memory: JPEG, JPEG 2000 and JBIG2 through the
// picture library and the bi-level decoders, CCITT through our fax decoders, and Flate, LZW and
// unfiltered samples through InterPretPicData.
#include "pdf/file/bilevel/fax_expand.h"
#include "pdf/file/bilevel/fax_one_dim.h"
#include "pdf/file/bilevel/jbig2_decoder.h"
#include "pdf/file/bilevel/jbig2dec_decoder.h"
#include "pdf/file/filters/flate_decode.h"
#include "pdf/file/filters/lzw_decode.h"
#include "pdf/file/filters/predictor.h"
#include "pdf/resources/picture_decoding_steps.h"
#include "pdf/resources/picture_samples.h"
#include "platform/dib/jp2_opacity.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace halvora {

using namespace picture_steps;

namespace {

// Tint colours of a DCT picture of a Separation space: the blue channel is the tint.
void TintDctPixels(PictureDecodeFields& b, const PictureTintFunction& func, TCMYKTORGB cmyk) {
    const int32_t w = DibWidth(b.di), h = DibHeight(b.di);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = b.di.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            const float v = row[3 * x] / 255.0f;
            const float in[4] = {b.decodeinvert ? 1 - v : v, 0, 0, 0};
            float out[4] = {0, 0, 0, 0};
            const auto c = ColourOfOutputs(func.Evaluate(1, in, out), out, cmyk);
            if (!c) continue;
            row[3 * x] = (*c)[2], row[3 * x + 1] = (*c)[1], row[3 * x + 2] = (*c)[0];
        }
    }
}

// Colours preblended with a matte colour under their opacity a, c' = m + a (c - m), taken back to
// c. The matte has the picture's components (one grey or three RGB values from 0 to 1); without
// one it is black, the usual premultiplied colours.
void UnblendFromMatte(dib& di, const std::vector<uint8_t>& alpha, const std::vector<float>& matte) {
    std::array<int, 3> m{};  // red, green, blue from 0 to 255
    if (matte.size() == 1 || matte.size() == 3) {
        for (size_t k = 0; k < 3; ++k) {
            const float v = matte[matte.size() == 1 ? 0 : k];
            m[k] = std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)) : 0;
        }
    }
    const int32_t w = DibWidth(di), h = DibHeight(di);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = di.TopRow(y);
        const uint8_t* a = alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) {
                uint8_t& c = row[3 * x + 2 - k];  // blue, green, red in the bitmap
                const int matted = m[static_cast<size_t>(k)];
                const int c0 = a[x] == 0 ? matted : matted + ((c - matted) * 255 + (c >= matted ? a[x] : -a[x]) / 2) / a[x];
                c = static_cast<uint8_t>(std::clamp(c0, 0, 255));
            }
        }
    }
}

// Lab JPEG: the bitmap holds the channels in the order b, a, L.
void LabDctPixels(PictureDecodeFields& b) {
    const int32_t w = DibWidth(b.di), h = DibHeight(b.di);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = b.di.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t L = row[3 * x + 2] * 100 / 255;
            const int32_t a = b.mina + (std::abs(b.mina) + std::abs(b.maxa)) * row[3 * x + 1] / 255;
            const int32_t bb = (std::abs(b.minb) + std::abs(b.maxb)) * row[3 * x] / 255 + b.minb;
            uint8_t R, G, B;
            LabToRGB(L, a, bb, R, G, B);
            row[3 * x] = B, row[3 * x + 1] = G, row[3 * x + 2] = R;
        }
    }
}

// A 32-bit CMYK picture to 24 bits; `kymc` says the bytes are K, Y, M, C (JPEG) rather than
// C, M, Y, K (JPEG 2000).
dib CmykTo24(const dib& src, bool kymc, bool invert, PictureDecodeContext& ctx) {
    dib out;
    const int32_t w = DibWidth(src), h = DibHeight(src);
    newdib(out, w, h, 24);
    if (out.poi == nullptr) return out;
    std::vector<uint8_t> cmyk(static_cast<size_t>(w) * 4);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src.TopRow(y);
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                const uint8_t v = s[4 * x + (kymc ? 3 - c : c)];
                cmyk[4 * static_cast<size_t>(x) + c] = invert ? static_cast<uint8_t>(255 - v) : v;
            }
        uint8_t* d = out.TopRow(y);
        if (!kymc && ctx.cmyk_row_transform) {
            ctx.cmyk_row_transform(cmyk.data(), d, w);
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            uint8_t r, g, bl;
            ctx.CMYKTORGB(cmyk[4 * x], cmyk[4 * x + 1], cmyk[4 * x + 2], cmyk[4 * x + 3], r, g, bl);
            d[3 * x] = bl, d[3 * x + 1] = g, d[3 * x + 2] = r;
        }
    }
    return out;
}

// A top-down bilevel bitmap into a 1-bit picture; `complement` flips every bit.
dib BilevelToDib(const BilevelBitmap& bits, bool complement) {
    dib out;
    newdib(out, bits.width, bits.height, 1);
    if (out.poi == nullptr) return out;
    const size_t n = std::min<size_t>(bits.stride, static_cast<size_t>(out.bytew));
    for (int32_t y = 0; y < bits.height; ++y) {
        const uint8_t* s = bits.Row(y);
        uint8_t* d = out.TopRow(y);
        for (size_t i = 0; i < n; ++i) d[i] = complement ? static_cast<uint8_t>(~s[i]) : s[i];
    }
    return out;
}

}  // namespace

void LoadDCTPicture(PictureDecodeFields& b, std::vector<uint8_t>& sbuf, const PictureTintFunction* func,
                    PictureDecodeContext& ctx) {
    DibSettings settings = ctx.dib_settings;
    settings.SetJPEGWantCMYK(1);
    settings.jpeg_adobe_inverted = false;
    FreeDib(b.di);
    OpenDibFromMemory(b.di, sbuf, kOpenJpeg, settings);
    if (b.di.poi == nullptr && sbuf.size() > 1)  // a stream with one byte too many still opens
        OpenDibFromMemory(b.di, std::span<const uint8_t>(sbuf.data(), sbuf.size() - 1), kOpenJpeg, settings);
    if (b.di.poi != nullptr) {
        if (DibBitCount(b.di) == 24 && b.separationcolor) {
            if (func != nullptr) TintDctPixels(b, *func, ctx.CMYKTORGB);
            if (b.decodeinvert && !b.isnotfirstinterpet) b.isnotfirstinterpet = true;
        } else if (DibBitCount(b.di) == 24 && b.labcolor) {
            LabDctPixels(b);
        } else if (DibBitCount(b.di) == 32) {
            b.di = CmykTo24(b.di, true, b.invertccitt, ctx);
        }
    }
    b.invertccitt = false;
}

void LoadJPXPicture(PictureDecodeFields& b, std::vector<uint8_t>& sbuf, PictureDecodeContext& ctx) {
    FreeDib(b.di);
    b.alpha.clear();
    const bool opacity = b.smaskindata == 1 || b.smaskindata == 2;
    if (!opacity) {
        OpenDibFromMemory(b.di, sbuf, kOpenJpeg2000, ctx.dib_settings);
    } else if (!ReadJp2WithOpacity(sbuf, b.di, ctx.dib_settings.jpeg2000_get_back_cmyk, b.alpha)) {
        FreeDib(b.di);
        b.alpha.clear();
    }
    const bool cmyk = b.di.poi != nullptr && DibBitCount(b.di) == 32;
    if (cmyk) b.di = CmykTo24(b.di, false, false, ctx);
    if (b.di.poi == nullptr || b.alpha.size() != static_cast<size_t>(DibWidth(b.di)) * DibHeight(b.di)) {
        b.alpha.clear();
        return;
    }
    // A matte in CMYK has no one RGB colour to take out again: such colours stay as coded.
    if (b.smaskindata == 2 && !cmyk && DibBitCount(b.di) == 24) UnblendFromMatte(b.di, b.alpha, b.matte);
}

void LoadJBIG2Picture(PictureDecodeFields& b, std::vector<uint8_t>& sbuf, PictureDecodeContext& ctx) {
    FreeDib(b.di);
    std::span<const uint8_t> globals;
    if (b.jbig2globalslensetted) {
        const size_t n = std::min<size_t>(b.jbig2globalsbuf.size(), static_cast<size_t>(std::max(b.jbig2globalslen, 0)));
        globals = std::span<const uint8_t>(b.jbig2globalsbuf.data(), n);
    }
    // Our decoder first; jbig2dec only where ours reports damage and it has a page to offer.
    int32_t pages = 0;
    bool damaged = false;
    auto page = DecodeJbig2File(sbuf, globals, 1, pages, {}, &damaged);
    if (damaged && ctx.use_jbig2dec) {
        // The outside decoder's page comes as a grey picture would: 0 black, palette 0 black.
        if (auto theirs = DecodeJbig2WithJbig2dec(sbuf, globals)) {
            b.di = BilevelToDib(*theirs, true);
            if (b.di.poi != nullptr) return;
        }
    }
    if (!page) return;
    // Our own decoder's page keeps 1 = black under a palette of white, black.
    b.di = BilevelToDib(*page, false);
    if (b.di.poi == nullptr) return;
    b.di.SetPaletteEntry(0, 255, 255, 255);
    b.di.SetPaletteEntry(1, 0, 0, 0);
    if (b.imagemask) b.invertccitt = !b.invertccitt;
}

void LoadCCITTPicture(PictureDecodeFields& b, std::vector<uint8_t>& sbuf) {
    if (b.isalreadyreaded) {
        b.invertccitt = b.invertccittreadnew;
    } else {
        b.invertccittreadnew = b.invertccitt;
        b.isalreadyreaded = true;
    }
    FreeDib(b.di);
    if (b.CCITTkparam == 0) {
        const BilevelBitmap page = DecodeFaxOneDim(sbuf, b.width, b.height, b.invertccitt, b.EncodedByteAlign);
        if (page.width > 0 && page.height > 0) b.di = BilevelToDib(page, false);
    } else if (b.CCITTkparam < 0) {
        if (b.width < b.precolumns) {
            // Coded wider than the picture: decode at the coded width and keep the left part.
            const dib wide = FaxG4ToDib(sbuf, b.precolumns, b.height, b.invertccitt, b.EncodedByteAlign);
            if (wide.poi != nullptr) {
                newdib(b.di, b.width, b.height, 1);
                if (b.di.poi != nullptr)
                    for (int32_t y = 0; y < b.height; ++y)
                        std::copy_n(wide.TopRow(y), std::min(b.di.bytew, wide.bytew), b.di.TopRow(y));
            }
        } else {
            b.di = FaxG4ToDib(sbuf, b.width, b.height, b.invertccitt, b.EncodedByteAlign);
        }
    } else {
        std::vector<uint8_t> rows;
        int32_t row_bytes = 0;
        ExpandFaxStream(sbuf, b.width, b.height, !b.invertccitt, rows, row_bytes);
        if (row_bytes > 0) {
            newdib(b.di, b.width, b.height, 1);
            // Row by row, each within both the decoder's rows and the picture's.
            if (b.di.poi != nullptr)
                for (int32_t y = 0; y < b.height; ++y) {
                    const size_t start = static_cast<size_t>(y) * static_cast<size_t>(row_bytes);
                    if (start + static_cast<size_t>(row_bytes) > rows.size()) break;
                    std::copy_n(rows.data() + start, std::min(row_bytes, b.di.bytew),
                                b.di.poi + static_cast<size_t>(y) * b.di.bytew);
                }
        }
    }
    b.invertccitt = false;
}

namespace picture_steps {

namespace {

void Samples(Decoding& st) {
    PictureDecodeFields& b = st.b;
    // What follows the last whole predictor row is no picture data: the rest of the picture is
    // left without data rather than filled with leftovers.
    if (b.predictor > 0) st.sbuf.resize(depredict(st.sbuf, b.predictor, b.prebits, b.precolumns, b.precolors));
    InterPretPicData(st.sbuf, b.FarbMODE, b.bpp, b.width, b.height, b.di, b.readcolorspace, false,
                     st.ctx.CMYKTORGB);
}

}  // namespace

void LoadFlatePicture(Decoding& st) {
    if (FlateDecode(st.sbuf) != FilterResult::Decoded) return;
    Samples(st);
}

void LoadLZWPicture(Decoding& st) {
    if (LzwDecodeBuffer(st.sbuf, st.b.earlychange) == FilterResult::TooLarge) return;
    Samples(st);
}

void LoadRawPicture(Decoding& st) {
    PictureDecodeFields& b = st.b;
    InterPretPicData(st.sbuf, b.FarbMODE, b.bpp, b.width, b.height, b.di, b.readcolorspace, false,
                     st.ctx.CMYKTORGB);
}

}  // namespace picture_steps

}  // namespace halvora
