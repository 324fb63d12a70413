/*
 * Separates a page into background and text by grey level. FindThresholds counts the greys and
 * ThresholdsOfHistogram turns the counts into a background grey and two distances from it.
 * SplitPage makes one mask for each distance: the first decides which pixels are painted over in
 * the background picture, the second which pixels count as text. The text mask and the whitened
 * text picture then go to CutTextIntoObjects, so both must be finished before the cut.
 */
#include "tools/scanned/page_split.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace halvora {

namespace {

// The sum of three bytes divided by 3 stays within 0..255, so the result can index the histogram
// directly.
int32_t Grey(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }

bool Blank24(dib& d, int32_t w, int32_t h) { return d.Allocate(w, h, 24); }

// White (255) where |g - bg| < t or g = bg, black elsewhere.
bool MakeMask(const dib& dicol, int32_t bg, int32_t t, dib& mask, std::vector<uint8_t>* background) {
    const int32_t w = DibWidth(dicol), h = DibHeight(dicol);
    if (!Blank24(mask, w, h)) return false;
    if (background) background->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = dicol.TopRow(y);
        uint8_t* dst = mask.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t g = Grey(src + 3 * x);
            // A small percentage can round t to 0, and then the distance test never holds. The
            // equality test still keeps the background grey itself, so the background is not left
            // without pixels for SplitPage to draw from.
            const bool back = std::abs(g - bg) < t || g == bg;
            if (back) std::memset(dst + 3 * x, 0xFF, 3);
            if (background && back) (*background)[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = 1;
        }
    }
    return true;
}

}  // namespace

GreyThresholds ThresholdsOfHistogram(const std::array<int32_t, 256>& counts, int32_t backgroundPercent,
                                     int32_t textPercent) {
    GreyThresholds r;
    // The strict comparison lets the darkest of several equally frequent greys win.
    for (int32_t k = 1; k < 256; ++k) {
        if (counts[static_cast<size_t>(k)] > counts[static_cast<size_t>(r.background_grey)]) r.background_grey = k;
    }
    // A grey with a larger count within 63 greys is no peak; counts go to 0 as the walk goes.
    std::array<int32_t, 256> peaks = counts;
    // Zeroing in place matters, because a grey already removed no longer suppresses later ones.
    // With counts 10 at grey 100, 8 at 150 and 5 at 200, grey 100 removes 150, and 200 then
    // survives as a peak. The peak distance becomes 100; with no second peak it would stay 255.
    for (int32_t k = 0; k < 256; ++k) {
        for (int32_t m = 0; m < 256; ++m) {
            if (m != k && peaks[static_cast<size_t>(k)] < peaks[static_cast<size_t>(m)] && std::abs(m - k) < 64)
                peaks[static_cast<size_t>(k)] = 0;
        }
    }
    for (int32_t k = 0; k < 256; ++k) {
        if (k != r.background_grey && peaks[static_cast<size_t>(k)] > 0)
            r.peak_distance = std::min(r.peak_distance, std::abs(k - r.background_grey));
    }
    // Under the default rounding mode a half goes to the even number: 10 percent of a distance of
    // 45 is 4.5 and gives 4.
    r.t1 = static_cast<int32_t>(std::nearbyint(backgroundPercent * r.peak_distance / 100.0));
    r.t2 = static_cast<int32_t>(std::nearbyint(textPercent * r.peak_distance / 100.0));
    return r;
}

GreyThresholds FindThresholds(const dib& dicol, int32_t backgroundPercent, int32_t textPercent) {
    std::array<int32_t, 256> counts{};
    for (int32_t y = 0; y < DibHeight(dicol); ++y) {
        const uint8_t* row = dicol.TopRow(y);
        for (int32_t x = 0; x < DibWidth(dicol); ++x) ++counts[static_cast<size_t>(Grey(row + 3 * x))];
    }
    return ThresholdsOfHistogram(counts, backgroundPercent, textPercent);
}

bool SplitPage(const dib& dicol, int32_t backgroundPercent, int32_t textPercent, std::mt19937& random,
               PageSplit& out) {
    if (dicol.poi == nullptr || DibBitCount(dicol) != 24) return false;
    const int32_t w = DibWidth(dicol), h = DibHeight(dicol);
    try {
        out.thresholds = FindThresholds(dicol, backgroundPercent, textPercent);
        const int32_t bg = out.thresholds.background_grey;
        std::vector<uint8_t> background;
        if (!MakeMask(dicol, bg, out.thresholds.t1, out.dimask, &background)) return false;
        if (!MakeMask(dicol, bg, out.thresholds.t2, out.ditmask, nullptr)) return false;

        // Every pixel outside the background mask takes the colour of a background pixel drawn at
        // random, uniformly among all of them; one always exists, since every pixel of grey bg is one.
        std::vector<uint32_t> backs;
        backs.reserve(background.size());
        for (size_t i = 0; i < background.size(); ++i) {
            if (background[i]) backs.push_back(static_cast<uint32_t>(i));
        }
        out.dibk = dicol;
        std::uniform_int_distribution<size_t> pick(0, backs.size() - 1);
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* dst = out.dibk.TopRow(y);
            const uint8_t* isBack = &background[static_cast<size_t>(y) * static_cast<size_t>(w)];
            for (int32_t x = 0; x < w; ++x) {
                if (isBack[x]) continue;
                // A position counts pixels row by row from the top, so at width 320 position 645
                // is row 2, column 5.
                const uint32_t at = backs[pick(random)];
                std::memcpy(dst + 3 * x, dicol.TopRow(static_cast<int32_t>(at / static_cast<uint32_t>(w))) +
                                             3 * (at % static_cast<uint32_t>(w)), 3);
            }
        }

        out.ditext = dicol;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* m = out.ditmask.TopRow(y);
            uint8_t* t = out.ditext.TopRow(y);
            // With t1 = 10 and t2 = 50, a pixel 30 greys away from the background is painted over
            // in dibk but is still white here, so it shows up in neither picture.
            for (int32_t x = 0; x < w; ++x) {
                if (m[3 * x] != 0) std::memset(t + 3 * x, 0xFF, 3);
            }
        }
        return CutTextIntoObjects(out.ditmask, out.ditext, out.objects);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace halvora
