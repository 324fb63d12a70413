// New vector shapes drawn with the drawing tools (lines, arrows, curves, rectangles, tables,
// circles, ellipses, free-hand strokes, polylines, polygons, dimensions) turned into path operators
// in the current line style and written in front of or behind a page's content.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct TPageBox;

// The pressed shape button of the drawing tools.
enum class ShapeTool : uint8_t {
    None,
    Brush,
    Circle,
    Ellipse,
    Square,
    Rectangle,
    Table,
    Polyline,
    Polygon,
    BezierCurve,
    Arrow,
    LineHorizontal,
    LineVertical,
    Line,
    DoubleLine,
};

// The line style buttons carry their style in their image index, which each click advances.
struct ShapeLineStyle {
    float width = 1;        // points
    int32_t capimage = 17;  // 16 butt, 17 round, 18 square
    int32_t joinimage = 20; // 19 miter, 20 round, 21 bevel
    int32_t dashimage = 23; // 23 solid .. 27
};

// One shape as the tools leave it. Points are page points with the page box origin added; a
// rectangle's, table's and straight line's corners are normalised by the caller
// (picleft <= picright, picbottom <= pictop).
struct NewShape {
    ShapeTool tool = ShapeTool::None;
    bool dimension = false;
    float picleft = 0, pictop = 0;      // first point
    float picright = 0, picbottom = 0;  // second point
    float picstartx = 0, picstarty = 0; // the curve's first control point
    float pictempx = 0, pictempy = 0;   // third point (dimension line, ellipse axis, curve handle)
    // Stroke, polyline and polygon points in view pixels: x from the page box's left edge, y up
    // from its lower edge, at zoom percent and dpi.
    std::vector<std::array<int32_t, 2>> brushcords;
    float zoom = 100;
    float dpi = 72;
    int32_t glpaintbox1height = 0;  // drawing height of the page view, for the dimension text
    double columns = 3, rows = 3;   // of a table
    ShapeLineStyle style;
    int32_t fillmode = 0;  // 0 only border, 1 filled, 2 filled with border
    bool inback = false;   // behind all other objects
};

// Where the dimension's text goes: the view point and angle handed to the "Add text" dialog.
struct DimensionTextPlace {
    int32_t theex = 0;
    int32_t theey = 0;
    float angle = 0;  // degrees
};

// The path lines of the shape (without style lines), each without its line end. Squares and
// circles get equal sides first, which changes picright or picbottom. rotate is the page's
// rotation; box its page box. A dimension also gives its text place.
std::vector<std::string> ShapePathLines(NewShape& s, int32_t rotate, const TPageBox& box,
                                        std::optional<DimensionTextPlace>* text = nullptr);

// The style lines of new shapes: opacity state, dash, join, cap, stroke colour, fill colour, width.
std::vector<std::string> ShapeStyleLines(DocumentState& doc, const ShapeLineStyle& style);

// Writes the shape onto the current page (in front, or behind in its own q/Q), interprets and
// repaints it as one edit. False, with nothing changed, when the page cannot be edited or the
// shape has no lines (a circle, ellipse or dimension whose points coincide).
bool AddNewGrafik(DocumentState& doc, NewShape& s, std::optional<DimensionTextPlace>* text = nullptr);

}  // namespace halvora
