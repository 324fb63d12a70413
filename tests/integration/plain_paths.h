// Pages of plain paths, as MuPDF's trace of the page's painting shows them: the media box at
// 0, 0, no text, picture, shading, pattern or transparency, and no clip that cuts into the page.
// On such pages exported vector pictures can be compared with a rendering pixel by pixel.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace halvora::integration {

struct TracedPage {
    double width = 0, height = 0;  // media box
    bool plain = false;
    int paths = 0;                 // filled or stroked paths
    std::string why;               // what makes it not plain
};

// Nothing when mutool cannot trace the page.
std::optional<TracedPage> TracePage(const std::filesystem::path& file, int page, const std::string* password);

}  // namespace halvora::integration
