/*
 * Reads PNG files through libpng's simplified API and measures how far two pictures lie apart, as
 * one number from 0 to 255.
 */
#include "png_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace halvora::integration {

std::optional<RgbImage> ReadPngRgb(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    RgbImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // The size macro depends on the format, so the format must be set first; for RGB it gives
    // width * height * 3 bytes.
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// Pictures are aligned at their top left corners, each row found by its own picture's width.
// Taking the worst channel keeps a change in one colour from being diluted: means of 6, 0 and 0
// give 6, not 2. Without a shared area the result is 255, the largest difference possible.
double MeanAbsDifference(const RgbImage& a, const RgbImage& b) {
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    if (w <= 0 || h <= 0) return 255;
    uint64_t sum[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y) {
        const uint8_t* pa = a.rgb.data() + static_cast<size_t>(y) * a.width * 3;
        const uint8_t* pb = b.rgb.data() + static_cast<size_t>(y) * b.width * 3;
        for (int x = 0; x < w * 3; ++x) sum[x % 3] += static_cast<uint64_t>(std::abs(pa[x] - pb[x]));
    }
    const double n = static_cast<double>(w) * h;
    return std::max({sum[0] / n, sum[1] / n, sum[2] / n});
}

}  // namespace halvora::integration
