// PNG files read as 8-bit RGB for comparing pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace halvora::integration {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top first, three bytes a pixel
};

// Nothing when the file is no readable PNG. Palette, grey, 16-bit and alpha pictures are
// converted (alpha dropped).
std::optional<RgbImage> ReadPngRgb(const std::filesystem::path& file);

// Mean absolute difference per channel over the area both pictures share; the largest of the
// three.
double MeanAbsDifference(const RgbImage& a, const RgbImage& b);

}  // namespace halvora::integration
