/*
 * Builds the drawing as one string, two lines per DXF group: the fixed head, then for each
 * polyline its opening groups, its vertices and a SEQEND, then the end of the section and of the
 * file. VectorDxfFactor computes a scale, and VectorDxfText multiplies each coordinate by whatever
 * f it is given. Neither function keeps state between calls.
 */
#include "export/vector_dxf.h"

#include "foundation/number_text.h"

#include <initializer_list>
#include <string_view>

namespace halvora {

namespace {

// The leading blanks of some group codes belong to the layout other readers of these files
// expect.
constexpr std::string_view kHead[] = {
    " 0", "SECTION", "  2", "TABLES", " 0", "TABLE", " 2", "LTYPE", "70", "1", "0", "LTYPE", "2",
    "AUSGEZOGEN", "70", "0", "3", "Ausgezogenen Linie", "72", "65", "73", "0", "40", "0.0", "0",
    "ENDTAB", " 0", "TABLE", " 2", "LAYER", "70", "1", "0", "LAYER", "2", "0", "70", "0", "62", "7", "6",
    "AUSGEZOGEN", " 0", "ENDTAB", " 0", "ENDSEC", " 0", "SECTION", "  2", "ENTITIES"};

void Line(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

}  // namespace

double VectorDxfFactor(double scaleOutPercent, bool scaleSet, double scalezoom, int32_t pictureWidth) {
    if (scaleSet) return scaleOutPercent * scalezoom / 100;
    // Without a width there is nothing to divide by. Otherwise 500 pixels at 100 per cent give 1 /
    // 500 * 10 = 0.02 units per pixel.
    if (pictureWidth <= 0) return 0;
    return scaleOutPercent / 100 / pictureWidth * 10;
}

std::string VectorDxfText(const std::vector<VecPolyline>& plines, bool midlines, double f, int32_t pictureHeight) {
    std::string out;
    size_t vertices = 0;
    for (const VecPolyline& polyline : plines) vertices += polyline.size();
    // About what one vertex and one polyline take, so that the text is not copied as it grows.
    out.reserve(1024 + 64 * vertices + 48 * plines.size());
    for (const std::string_view line : kHead) Line(out, line);
    for (const VecPolyline& polyline : plines) {
        for (const std::string_view line : {"0", "POLYLINE", "8", "0", "66", "1"}) Line(out, line);
        if (!midlines) {
            Line(out, "70");
            Line(out, "1");
        }
        // An empty outline must not reach size() - 1, which would wrap round to a huge count. A
        // rectangle's five points give four vertices.
        const size_t count = midlines || polyline.empty() ? polyline.size() : polyline.size() - 1;
        for (size_t i = 0; i < count; ++i) {
            for (const std::string_view line : {"0", "VERTEX", "8", "0", "10"}) Line(out, line);
            Line(out, FloatToStrGeneral(polyline[i].x * f));
            Line(out, "20");
            // With height 100 and f 0.02, y = 30 becomes 1.4.
            Line(out, FloatToStrGeneral((static_cast<double>(pictureHeight) - polyline[i].y) * f));
        }
        Line(out, "0");
        Line(out, "SEQEND");
    }
    for (const std::string_view line : {"  0", "ENDSEC", "  0", "EOF"}) Line(out, line);
    return out;
}

}  // namespace halvora
