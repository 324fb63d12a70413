// The colour filters share one walk: the (selected) pixels of a true-colour picture or the entries
// of a palette, each channel recomputed by the filter's formula.
#include "imageeditor/colour_filters.h"

#include "imageeditor/hsl_colour.h"
#include "platform/dib/dib_draw.h"
#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

int32_t Clamp(int32_t v) { return std::clamp(v, 0, 255); }
// The weights add up to 100, so a grey of level v keeps exactly v; other colours are truncated,
// pure green giving 59 * 255 / 100 = 150.
int32_t Luminance(int32_t r, int32_t g, int32_t b) { return (30 * r + 59 * g + 11 * b) / 100; }

// Calls fn(r, g, b) on every colour the filter changes and writes the results back.
template <typename Fn>
void EachColour(ImageFrame& f, bool oneBitPalette, Fn fn) {
    dib& d = f.di;
    if (d.poi == nullptr) return;
    const int32_t bits = DibBitCount(d);
    f.progress().step(0);
    if (bits == 4 || bits == 8 || (bits == 1 && oneBitPalette)) {
        const int32_t n = 1 << bits;
        for (int32_t i = 0; i < n; ++i) {
            const RGBQUAD q = d.pmi->bmiColors[static_cast<size_t>(i)];
            int32_t r = q.rgbRed, g = q.rgbGreen, b = q.rgbBlue;
            // The filter must leave all three values in 0..255: the casts that follow keep the low
            // byte, so a 256 would be stored as 0.
            fn(r, g, b);
            d.SetPaletteEntry(i, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
            f.RowProgress(i, n);
        }
    } else if (bits == 24) {
        const int32_t w = DibWidth(d), h = DibHeight(d);
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = d.TopRow(y);
            for (int32_t x = 0; x < w; ++x) {
                // The mask limits true-colour pixels only. A palette entry is shared by all pixels
                // of its number, so the branch above cannot respect a selection.
                if (f.selaktiv && getpixel(f.seldib, x, y) != 1) continue;
                uint8_t* p = row + 3 * x;
                int32_t r = p[2], g = p[1], b = p[0];
                fn(r, g, b);
                p[0] = static_cast<uint8_t>(b);
                p[1] = static_cast<uint8_t>(g);
                p[2] = static_cast<uint8_t>(r);
            }
            f.RowProgress(y, h);
        }
    }
    f.progress().step(0);
}

template <typename Fn>
void EachChannel(ImageFrame& f, bool oneBitPalette, Fn fn) {
    EachColour(f, oneBitPalette, [&](int32_t& r, int32_t& g, int32_t& b) {
        r = fn(r);
        g = fn(g);
        b = fn(b);
    });
}

}  // namespace

void DibInvert(ImageFrame& f) {
    if (DibBitCount(f.di) == 1) {
        const size_t n = static_cast<size_t>(f.di.bytew) * DibHeight(f.di);
        // Swapping pixel values 0 and 1 exchanges the two colours without touching the palette;
        // the selection is not consulted.
        for (size_t i = 0; i < n; ++i) f.di.poi[i] = static_cast<uint8_t>(~f.di.poi[i]);
        return;
    }
    EachChannel(f, false, [](int32_t v) { return 255 - v; });
}

void Saettigung(ImageFrame& f, int32_t sat) {
    // Spreads each channel around 128. With sat 0 nothing changes, with -100 everything becomes
    // 128, and with 50 a value of 200 becomes 128 + 150 * 72 / 100 = 236.
    EachChannel(f, false, [sat](int32_t v) { return Clamp(128 + (sat + 100) * (v - 128) / 100); });
}

void HighMidShadow(ImageFrame& f, int32_t hi, int32_t mi, int32_t sa) {
    // The order matters: sa is first lowered to hi, then mi is brought into sa..hi. For hi 200, mi
    // 250, sa 220 all three end as 200.
    sa = std::min(sa, hi);
    mi = std::max(mi, sa);
    mi = std::min(mi, hi);
    EachColour(f, false, [=](int32_t& r, int32_t& g, int32_t& b) {
        const int32_t l = Luminance(r, g, b);
        // The upper limit is tested first, so when hi equals sa a colour exactly on the limit
        // turns white. Between the limits mi shifts the channels, and 128 leaves them alone.
        if (l >= hi) {
            r = g = b = 255;
        } else if (l <= sa) {
            r = g = b = 0;
        } else {
            r = Clamp(r + mi - 128);
            g = Clamp(g + mi - 128);
            b = Clamp(b + mi - 128);
        }
    });
}

void RedGreenBlue(ImageFrame& f, int32_t red, int32_t green, int32_t blue) {
    EachColour(f, false, [=](int32_t& r, int32_t& g, int32_t& b) {
        r = Clamp((red + 100) * r / 100);
        g = Clamp((green + 100) * g / 100);
        b = Clamp((blue + 100) * b / 100);
    });
}

void Colorize(ImageFrame& f, int32_t farbe, int32_t satt) {
    EachColour(f, false, [=](int32_t& r, int32_t& g, int32_t& b) {
        // Each term is truncated by itself, so white gives 76 + 150 + 28 = 254 here where
        // Luminance gives 255; exchanging the two would change results.
        const RGBColour c = HueSatLumToRGB(farbe, satt, 30 * r / 100 + 59 * g / 100 + 11 * b / 100);
        r = c.red;
        g = c.green;
        b = c.blue;
    });
}

void Gamma(ImageFrame& f, double gam) {
    // The formula runs once per level and the pixels just look it up. With an exponent of 1 it
    // reduces to 2v - v, the unchanged value.
    int32_t table[256];
    for (int32_t v = 0; v < 256; ++v)
        table[v] = Clamp(static_cast<int32_t>(std::nearbyint(2.0 * v - 256.0 * power(v / 256.0, gam))));
    EachChannel(f, false, [&](int32_t v) { return table[v]; });
}

void DibGrayscale(ImageFrame& f) {
    EachColour(f, false, [](int32_t& r, int32_t& g, int32_t& b) { r = g = b = Luminance(r, g, b); });
}

void StretchHistogramm(ImageFrame& f) {
    dib& d = f.di;
    const int32_t bits = DibBitCount(d);
    if (d.poi == nullptr || bits == 1) return;
    int32_t lo = 255, hi = 0;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    f.progress().step(0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (bits == 24 && f.selaktiv && getpixel(f.seldib, x, y) != 1) continue;
            int32_t r, g, b;
            f.GetColorRGB(getpixel(d, x, y), r, g, b);
            const int32_t l = Luminance(r, g, b);
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
        f.RowProgress(y, h);
    }
    const int32_t span = hi - lo + 1;
    // With no pixel measured lo and hi keep their start values and the span is 0 - 255 + 1 = -254.
    // Otherwise it is at least 1, so the division below has a divisor.
    if (span <= 0) {  // nothing measured
        f.progress().step(0);
        return;
    }
    // The limits come from luminance but are applied to each channel, so a channel may lie outside
    // them and needs the clamp. For lo 50 and hi 177 the span is 128, and 114 becomes 64 * 256 /
    // 128 = 128.
    EachChannel(f, false, [=](int32_t v) { return Clamp((v - lo) * 256 / span); });
}

void DibPoster(ImageFrame& f, int32_t faktor) {
    // Wraps the count into 0..31, also for negative input: -1 becomes 31. From 8 on no bit of a
    // channel is left, hence 0.
    const int32_t n = ((faktor % 32) + 32) % 32;
    EachChannel(f, false, [n](int32_t v) { return n >= 8 ? 0 : (v >> n) << n; });
}

void DibSolar(ImageFrame& f, int32_t faktor) {
    EachColour(f, false, [faktor](int32_t& r, int32_t& g, int32_t& b) {
        // 765 is three times 255, so the limit is a plain mean of 255 - faktor: 0 inverts white
        // alone, 255 inverts every colour.
        if (r + g + b >= 765 - 3 * faktor) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        }
    });
}

void Helligkeit(ImageFrame& f, int32_t solarf) {
    EachChannel(f, true, [solarf](int32_t v) { return Clamp(v + solarf); });
}

void Kontrast(ImageFrame& f, int32_t solarf) {
    EachChannel(f, true, [solarf](int32_t v) {
        // Above 100 both halves are pushed outwards. For 150, c is 50: 100 becomes 50 and 200
        // becomes 255 - 27 = 228; at 200 only 0 and 255 remain.
        if (solarf > 100) {
            const int32_t c = 200 - solarf;
            return Clamp(v < 128 ? v * c / 100 : 255 - c * (255 - v) / 100);
        }
        // Up to 100 the distance from 127 is scaled down: 100 changes nothing, 0 makes everything
        // 127.
        return Clamp(solarf * (v - 127) / 100 + 127);
    });
}

}  // namespace halvora
