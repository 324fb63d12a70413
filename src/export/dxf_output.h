// The text of a DXF file being written: one group code or value per line, CR LF line ends,
// numbers as 32-bit values through the program's number text, divided by the unit scale.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

class DxfOutput {
public:
    explicit DxfOutput(float scale) : scale_(scale) {}

    float scale() const { return scale_; }
    const std::string& text() const { return text_; }

    void Line(std::string_view line);
    // Several lines in a row.
    void Lines(std::initializer_list<std::string_view> lines);
    // A number line of a 32-bit value.
    void Number(float value);
    // A coordinate: the value divided by the unit scale.
    void Coordinate(float value) { Number(value / scale_); }

    // "0" "VERTEX" "8" "0" "10" x/s "20" y/s for a point in page coordinates.
    void Vertex(float x, float y);
    // The same followed by "42" and the bulge.
    void Vertex(float x, float y, float bulge);
    // A vertex whose coordinates are already in drawing units.
    void VertexInUnits(float x, float y);

private:
    float scale_;
    std::string text_;
};

}  // namespace halvora
