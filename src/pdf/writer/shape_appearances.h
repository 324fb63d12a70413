// Appearance streams for the shapes the program draws as annotations (rectangles, ellipses, lines,
// ink, polygons and polylines): other readers show what the page view shows instead of drawing
// a look of their own, or nothing.
#pragma once

#include "model/comment_record.h"

#include <optional>
#include <string>

namespace halvora {

// The normal appearance of a new shape record, with the /Rect it must be written with (a line's
// or a stroke's width reaches beyond the rectangle of its points); nothing for other kinds, records
// read from the file or records that have appearances.
struct ShapeAppearance {
    TComAppearance appearance;
    std::string rect;  // the "/Rect [ ... ]" entry
};
std::optional<ShapeAppearance> NewShapeAppearance(const TComment& c, float top);

}  // namespace halvora
