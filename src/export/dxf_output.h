// The text of a DXF file being written: one group code or value per line, CR LF line ends,
// numbers as 32-bit values through the program's number text, divided by the unit scale.
// With a file attached the text goes out in blocks as it is made; without one it stays whole.
#pragma once

#include "export/dxf_file.h"

#include <string>
#include <string_view>

namespace halvora {

class DxfOutput {
public:
    explicit DxfOutput(float scale, DxfFile* file = nullptr) : scale_(scale), file_(file) {
        if (file_) text_.reserve(kBlockBytes + 256);
    }

    float scale() const { return scale_; }
    // The text not yet handed to the file (all of it without a file).
    const std::string& text() const { return text_; }
    // Hands the text made so far to the file.
    void Flush();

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
    static constexpr size_t kBlockBytes = 1 << 16;

    void Ended() {
        if (file_ && text_.size() >= kBlockBytes) Flush();
    }

    float scale_;
    DxfFile* file_;
    std::string text_;
};

}  // namespace halvora
