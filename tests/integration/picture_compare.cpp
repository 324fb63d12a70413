/*
 * Measures how far apart two RGB pictures are and resizes a picture by nearest pixel. Pixels are
 * packed three bytes each, row after row without padding, so each picture is indexed by its own
 * width. The functions share no state and leave their inputs unchanged. Sizes that differ are
 * handled by each comparison in its own way.
 */
#include "picture_compare.h"

#include <algorithm>
#include <cstdlib>

namespace halvora::integration {

namespace {

// Pixels of a with no pixel of b within one pixel and within levels per channel.
int64_t Unmatched(const RgbImage& a, const RgbImage& b, int levels) {
    int64_t count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = &a.rgb[(static_cast<size_t>(y) * a.width + x) * 3];
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                const int yy = y + dy;
                // Neighbours outside b are skipped, so border pixels have fewer candidates.
                if (yy < 0 || yy >= b.height) continue;
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= b.width) continue;
                    const uint8_t* q = &b.rgb[(static_cast<size_t>(yy) * b.width + xx) * 3];
                    // One pixel of b must match in all three channels; bytes promote to int, so
                    // differences can go negative.
                    found = std::abs(p[0] - q[0]) <= levels && std::abs(p[1] - q[1]) <= levels &&
                            std::abs(p[2] - q[2]) <= levels;
                }
            }
            count += !found;
        }
    }
    return count;
}

}  // namespace

double NeighbourMismatch(const RgbImage& a, const RgbImage& b, int levels) {
    // Refusing empty pictures also keeps n above zero.
    if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) return 1;
    const double n = static_cast<double>(a.width) * a.height;
    // Both directions are needed: a black dot in a white 3 x 3 a against an all-white b gives 1
    // and 0, so 1/9.
    return std::max(Unmatched(a, b, levels), Unmatched(b, a, levels)) / n;
}

int64_t PixelsThatDiffer(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height) return static_cast<int64_t>(a.width) * a.height;
    int64_t count = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        count += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return count;
}

int LargestDifference(const RgbImage& a, const RgbImage& b) {
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    int largest = 0;
    // Rows align at the top left; without a common area the result stays 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            largest = std::max(largest, std::abs(a.rgb[static_cast<size_t>(y) * a.width * 3 + x] -
                                                 b.rgb[static_cast<size_t>(y) * b.width * 3 + x]));
    return largest;
}

RgbImage ScaledTo(const RgbImage& image, int w, int h) {
    RgbImage out;
    if (w <= 0 || h <= 0 || image.width <= 0 || image.height <= 0) return out;
    out.width = w;
    out.height = h;
    out.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Samples at pixel centres: 4 rows to 2 picks rows 1 and 3.
        const int sy = std::min(image.height - 1, static_cast<int>((y + 0.5) * image.height / h));
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(image.width - 1, static_cast<int>((x + 0.5) * image.width / w));
            std::copy_n(&image.rgb[(static_cast<size_t>(sy) * image.width + sx) * 3], 3,
                        &out.rgb[(static_cast<size_t>(y) * w + x) * 3]);
        }
    }
    return out;
}

}  // namespace halvora::integration
