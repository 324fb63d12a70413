// What MuPDF paints on a page, read from `mutool trace`: the painted paths (filled or stroked)
// with their page-space boxes, each shown glyph with its character and origin, and each picture,
// picture mask and shading, in painting order. Clipping paths and the contents of soft masks
// paint nothing and are left out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvora::integration {

struct TraceMark {
    int page = 0;
    std::string kind;  // fill, eofill, stroke, glyph, image, imagemask, clipmask, shade
    std::string text;  // glyph: its character as mutool writes it
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // box in device space; a glyph's origin in x1, y1
};

// The marks of the pages "FIRST-LAST" of the file; nothing when mutool fails.
std::optional<std::vector<TraceMark>> TraceMarks(const std::filesystem::path& pdf, const std::string& pages,
                                                 const std::optional<std::string>& password = std::nullopt);

// Marks of the same kind (and character) whose boxes lie within tolerance of each other.
bool SameMark(const TraceMark& a, const TraceMark& b, double tolerance);

// The index of the first mark where the two lists part, or nothing when they agree in order.
std::optional<size_t> FirstDifference(const std::vector<TraceMark>& a, const std::vector<TraceMark>& b,
                                      double tolerance);

// "page 2 fill [10 20 30 40]" for messages.
std::string Describe(const TraceMark& m);

}  // namespace halvora::integration
