/*
 * Gathers DXF lines in text_ and, with a file attached, passes them on once a block's worth is
 * there. The vertex methods end in Line and Number, which check the size after a complete line;
 * the rest waits for Flush.
 */
#include "export/dxf_output.h"

#include "foundation/number_text.h"

namespace halvora {

void DxfOutput::Line(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
    Ended();
}

void DxfOutput::Flush() {
    if (!file_) return;
    file_->Write(text_);
    text_.clear();
}

void DxfOutput::Lines(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) Line(line);
}

// The digits are appended straight to text_, so the line end and the size check that Line would
// give are repeated here.
void DxfOutput::Number(float value) {
    AppendFloatPlain(text_, value);
    text_ += "\r\n";
    Ended();
}

void DxfOutput::Vertex(float x, float y) {
    Lines({"0", "VERTEX", "8", "0", "10"});
    Coordinate(x);
    Line("20");
    Coordinate(y);
}

void DxfOutput::VertexInUnits(float x, float y) {
    Lines({"0", "VERTEX", "8", "0", "10"});
    Number(x);
    Line("20");
    Number(y);
}

void DxfOutput::Vertex(float x, float y, float bulge) {
    Vertex(x, y);
    Line("42");
    Number(bulge);
}

}  // namespace halvora
