// The transformation commands of the selection: every selected object of the selection's page is
// drawn under a matrix that acts in page space (paths and pictures through a "cm" pair around
// their bytes, text runs through a new text matrix), in one splice, and the page is interpreted
// once. The dialogs' values come in as arguments.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace halvora {

class DocumentState;

// The selection's box in view pixels; nullopt when nothing selected has a quad.
struct ViewBox {
    int32_t minx = 0, miny = 0, maxx = 0, maxy = 0;
};
std::optional<ViewBox> SelectionBox(DocumentState& doc);

// Mode 0 applies rotmatrix; modes 1 to 11 make each object's matrix from its own box and value,
// value2 (view pixels) as the alignment modes ask; spaces holds the edges of the spacing modes.
// Returns false when the page cannot be edited (message 53 for undecoded content).
bool DoMatrixTransformation(DocumentState& doc, const TMatrixx& rotmatrix, int32_t mode, float value, float value2,
                            const std::vector<float>& spaces = {});

// Modes 0 to 10: left, top, right, bottom, horizontal centres, vertical centres, same height,
// width, size, equal vertical and horizontal spaces.
bool AlignSelectedObjects(DocumentState& doc, int32_t mode);

// The commands, with their dialogs' values: angles in degrees (counter-clockwise for Rotate),
// distances in inches or millimetres (a positive y moves down).
bool RotateSelection(DocumentState& doc, float angledeg);
bool MoveSelection(DocumentState& doc, float x, float y, bool inches);
// Moves the selection's top-left corner to (x, y) inches from the page view's top-left.
bool PositionSelection(DocumentState& doc, float x, float y);
// Scales about the middle (0) or a corner (1 top left, 2 top right, 3 bottom left, 4 bottom
// right) by a percentage.
bool ScaleSelection(DocumentState& doc, int32_t centre, float percent);
// "Set width" / "Set height": the percentage that gives the selection box that width or height in
// inches; false with no change for a box without width or height.
bool ScaleSelectionToSize(DocumentState& doc, int32_t centre, float inches, bool height);
bool SkewSelection(DocumentState& doc, float skewxdeg, float skewydeg);
bool MirrorSelection(DocumentState& doc);
bool FlipSelection(DocumentState& doc);

// Moves the selection by (dx, dy) points on the page (y upward).
bool MoveSelectionByPoints(DocumentState& doc, float dx, float dy);

}  // namespace halvora
