// The colour corrections after decoding: tint palettes of Separation pictures, the colours of
// DeviceN pictures, and Indexed palettes.
#include "pdf/resources/picture_decoding_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halvora::picture_steps {

namespace {

// Maps 0 to 1 onto 0 to 255 and cuts values outside it. For 0.5 the product is 127.5, which rounds
// to 128 in the default mode.
uint8_t Byte255(float v) {
    if (!(v > 0)) return 0;  // also NaN
    return static_cast<uint8_t>(std::nearbyint(std::min(v, 1.0f) * 255.0f));
}

void SetEntry(dib& d, int32_t i, const std::array<uint8_t, 3>& rgb) { d.SetPaletteEntry(i, rgb[0], rgb[1], rgb[2]); }

}  // namespace

// count is the number of values the tint function produced. One or two are shown as grey from the
// first; a count outside 1 to 4 gives no colour, and the callers then keep the one they have.
std::optional<std::array<uint8_t, 3>> ColourOfOutputs(int32_t count, const float (&out)[4], TCMYKTORGB cmyk) {
    switch (count) {
        case 1:
        case 2: {
            const uint8_t g = Byte255(out[0]);
            return std::array<uint8_t, 3>{g, g, g};
        }
        case 3: return std::array<uint8_t, 3>{Byte255(out[0]), Byte255(out[1]), Byte255(out[2])};
        case 4: {
            uint8_t r, g, b;
            cmyk(Byte255(out[0]), Byte255(out[1]), Byte255(out[2]), Byte255(out[3]), r, g, b);
            return std::array<uint8_t, 3>{r, g, b};
        }
        default: return std::nullopt;
    }
}

std::optional<std::array<uint8_t, 3>> TintColour(const Decoding& st, int32_t inputs, const float (&in)[4]) {
    if (!st.func) return std::nullopt;
    float out[4] = {0, 0, 0, 0};
    return ColourOfOutputs(st.func->Evaluate(inputs, in, out), out, st.ctx.CMYKTORGB);
}

void ApplyTintPalette(Decoding& st) {
    PictureDecodeFields& b = st.b;
    if (!st.func) return;
    const int32_t entries = DibColorCount(b.di);
    for (int32_t i = 0; i < entries; ++i) {
        // Spreads the palette indices evenly over the tint range: of 16 entries, index 5 gets
        // 5/15, about 0.33. A one-entry palette takes 0, which avoids dividing by zero.
        const float v = entries > 1 ? static_cast<float>(i) / static_cast<float>(entries - 1) : 0.0f;
        const float in[4] = {b.decodeinvert ? 1 - v : v, 0, 0, 0};
        if (auto c = TintColour(st, 1, in)) SetEntry(b.di, i, *c);
    }
    // The flag lets the inversion flip once, so a repeated call does not turn it back.
    if (b.decodeinvert && !b.isnotfirstinterpet) {
        b.invertccitt = !b.invertccitt;
        b.isnotfirstinterpet = true;
    }
}

void ApplyDeviceNTint(Decoding& st) {
    PictureDecodeFields& b = st.b;
    const int32_t n = b.FarbMODE;
    // The input array holds four values and a sample is taken as one whole byte, so other layouts
    // are left as they are.
    if (n < 2 || n > 4 || b.bpp != 8) return;
    const int32_t w = b.width, h = b.height;
    // The picture is built apart and moved into b.di at the end, so a failed allocation leaves the
    // old bitmap in place.
    dib out;
    newdib(out, w, h, 24);
    if (out.poi == nullptr) return;
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(n);
    for (int32_t r = 0; r < h; ++r) {
        const size_t start = static_cast<size_t>(r) * stride;
        uint8_t* dst = out.TopRow(r);
        for (int32_t i = 0; i < w; ++i) {
            // Rows follow each other without padding. With w = 100 and n = 3, pixel 5 of row 2
            // starts at 600 + 15 = 615.
            const size_t at = start + static_cast<size_t>(n) * static_cast<size_t>(i);
            float in[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < n; ++k) {
                // Samples the data does not reach read as 0.
                const size_t j = at + static_cast<size_t>(k);
                const float v = j < st.sbuf.size() ? st.sbuf[j] / 255.0f : 0.0f;
                in[k] = b.decodeinvert ? 1 - v : v;
            }
            // sepcol carries red in its lowest byte; this colour stays when the tint function
            // gives none.
            std::array<uint8_t, 3> c{static_cast<uint8_t>(b.sepcol), static_cast<uint8_t>(b.sepcol >> 8),
                                     static_cast<uint8_t>(b.sepcol >> 16)};
            if (auto t = TintColour(st, n, in)) c = *t;
            // The 24-bit bitmap stores blue first, hence the reversed order.
            dst[3 * i] = c[2], dst[3 * i + 1] = c[1], dst[3 * i + 2] = c[0];
        }
    }
    b.di = std::move(out);
}

void ApplyIndexedPalette(Decoding& st) {
    PictureDecodeFields& b = st.b;
    // n is the number of lookup bytes per palette entry; a base that gives none leaves the palette
    // unchanged.
    int32_t n = 0;
    if (b.indexisseparationcolor)
        n = b.indexisseparationcolornrs;
    else if (b.ikind == 1 || b.ikind == 3 || b.ikind == 4)
        n = b.ikind;
    else if (b.ikind == 5)
        n = 3;
    if (n <= 0) return;
    const int32_t entries = DibColorCount(b.di);
    for (int32_t i = 0; i < entries; ++i) {
        if (i > b.indexcount) continue;
        const size_t at = static_cast<size_t>(i) * static_cast<size_t>(n);
        // An entry the lookup does not fully cover keeps its colour. With n = 3 and 767 bytes,
        // entry 255 would need 768 and is skipped.
        if (b.rpal.size() < at + static_cast<size_t>(n)) continue;
        const uint8_t* e = b.rpal.data() + at;
        if (b.indexisseparationcolor) {  // TintIndexEntry
            float in[4] = {0, 0, 0, 0};
            // The tint function gets at most four inputs, but the entries still lie n bytes apart.
            for (int32_t k = 0; k < n && k < 4; ++k) in[k] = e[k] / 255.0f;
            if (auto c = TintColour(st, std::min(n, 4), in)) SetEntry(b.di, i, *c);
            continue;
        }
        switch (b.ikind) {
            case 1: SetEntry(b.di, i, {e[0], e[0], e[0]}); break;
            case 3: SetEntry(b.di, i, {e[0], e[1], e[2]}); break;
            case 4: {
                uint8_t r, g, bl;
                st.ctx.CMYKTORGB(e[0], e[1], e[2], e[3], r, g, bl);
                SetEntry(b.di, i, {r, g, bl});
                break;
            }
            case 5: {
                const int32_t L = e[0] * 100 / 255;
                // Scales the byte over the width of the range and shifts it by the lower limit.
                // With -128 and 127 the width is 255, so a byte of 128 gives 0.
                const int32_t a = b.mina + (std::abs(b.mina) + std::abs(b.maxa)) * e[1] / 255;
                const int32_t bb = (std::abs(b.minb) + std::abs(b.maxb)) * e[2] / 255 + b.minb;
                uint8_t r, g, bl;
                LabToRGB(L, a, bb, r, g, bl);
                SetEntry(b.di, i, {r, g, bl});
                break;
            }
            default: break;
        }
    }
}

}  // namespace halvora::picture_steps
