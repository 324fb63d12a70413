// The graphics tools on the page view: shapes placed by presses (lines and their chains, Bezier
// chains, rectangles, squares, circles, three-point ellipses, tables, dimensions), brush strokes,
// polylines and polygons, "Delete object" and "Move" on the path under the pointer, and vector
// text placed against the lines of the page's text. The shapes themselves are written by the
// shape writer; here the presses become its points.
#pragma once

#include "edit/objects/new_shapes.h"
#include "edit/text/vector_text.h"
#include "edit/tools/page_gestures.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace halvora {

// The points of the shape being placed, in page points from the page box's lower-left corner
// (y up); the writer gets them with the corner added.
struct ShapePoints {
    float picleft = 0, pictop = 0;      // first press
    float picright = 0, picbottom = 0;  // second press (or the pointer before it)
    float picstartx = 0, picstarty = 0; // first control point of a curve
    float pictempx = 0, pictempy = 0;   // third press (or the pointer in the third stage)
};

// What the window's controls hold when a shape is written.
struct ShapeControls {
    ShapeLineStyle style;
    int32_t fillmode = 0;  // 0 only border, 1 filled, 2 filled with border
    bool inback = false;
};

// The graphics "Move" of one path: its box in page pixels and the press.
struct GraphicDrag {
    bool active = false;
    TRect box;
    int32_t startx = 0, starty = 0;
};

// The shape button's tool; None for no shape button.
ShapeTool ShapeToolOf(std::string_view button);
// Curves, ellipses and dimensions take a third press.
bool TakesThirdPress(const ToolModel& t);

// The baseline and left edge the vector text snaps to near a press (page points from the page
// box corner), each only when found within 100 pixels.
struct TextAlignment {
    std::optional<float> baseline, left;
};
TextAlignment VectorTextAlignment(DocumentState& doc, const PressValues& p);

class VectorTools {
public:
    VectorTools(DocumentState& doc, PageGestures& gestures, ToolView& view)
        : doc_(doc), gestures_(gestures), view_(view) {}

    // The window's answers. Tables ask for their columns and rows (nullopt: cancelled); a
    // dimension's label is offered for the dialog at its place; vector text asks for its values.
    std::function<ShapeControls()> controls;
    std::function<std::optional<std::pair<double, double>>()> askTable;
    std::function<void(const PressValues&, const DimensionTextPlace&, std::pair<float, float> from,
                       std::pair<float, float> to)>
        dimensionLabel;
    std::function<std::optional<VectorTextValues>()> askVectorText;

    // The presses of "Add object" and "Draw Dimension".
    void ShapeClick(const PressValues& p);
    // "Delete object" and "Move" on the path the hover marked.
    void ObjectClick(const PressValues& p);
    // "Add vector text" at the press.
    void TextClick(const PressValues& p);
    // Releases: the end of a brush stroke, of a polyline or polygon (right button), of a graphics
    // move. True when the release was one of these.
    bool Release(const PressValues& p);
    // Moves: the pointer is the shape's next point; "Delete object" and "Move" mark the path
    // under the pointer.
    void Move(const PressValues& p);
    // A right press or Escape drops the shape being placed (and ends a chain).
    void Cancel();

    const ShapePoints& points() const { return pts_; }
    const GraphicDrag& drag() const { return drag_; }

private:
    NewShape ShapeOf(const PressValues& p) const;
    bool Write(NewShape& s, std::optional<DimensionTextPlace>* text = nullptr);
    void WriteTwoPointShape(const PressValues& p);
    void WriteThreePointShape(const PressValues& p);
    void WriteStroke(const PressValues& p);
    void MarkPathUnderPointer(const PressValues& p);

    DocumentState& doc_;
    PageGestures& gestures_;
    ToolView& view_;
    ShapePoints pts_;
    GraphicDrag drag_;
};

}  // namespace halvora
