// The drag of an annotation's handle: resizing its box by a corner or edge (mirrored when the box
// is dragged over itself), moving it, moving one end of a line or one vertex, with the form grid;
// the end of such a drag; and moving the selected annotation with the arrow keys.
#pragma once

#include "model/comment_record.h"

#include <cstdint>

namespace halvora {

struct TPageRec;

// The drag as setdragmod found it at the press. dragmod shows the handle as the box now lies
// (mirrored when dragged over its opposite edge); grabbed keeps the one pressed (0: dragmod).
struct AnnotationDrag {
    int32_t dragmod = 0;
    int32_t grabbed = 0;
    int32_t ausx = 0, ausy = 0;
    float opointx = 0, opointy = 0, opointx2 = 0, opointy2 = 0;
    int32_t inknrtodrag = 0;
};

// Page pixels of the view and the form grid.
struct AnnotationDragView {
    double zoom = 100;
    int32_t dpi = 96;
    float pageboxleft = 0;  // the page box's left edge, points
    bool grid = false;      // "Use grid for form field positioning"
    float gridwidth = 0.1f; // inches
};

// Applies the pointer (x, y) in page pixels to com, from its start box (ox1 .. oy2) and the drag.
// Returns false, changing nothing, when the start box has no place on the screen (values absurd
// or not finite) or the vertex does not exist.
bool dragit(TComment& com, AnnotationDrag& drag, const AnnotationDragView& v, int32_t x, int32_t y);

// At the press: every annotation of the page keeps its box as the start box (ox1 .. oy2) that
// the drag computes from.
void RememberStartBoxes(TPageRec& page);

// The release of an annotation handle drag on page: with the move handle every selected
// annotation moves (from the last to the first); otherwise the page's current annotation is
// dragged and its vertices follow a resize of the box. Each record's start box must have been
// set at the press (RememberStartBoxes). Returns whether any record was dragged.
bool EndAnnotationDrag(TPageRec& page, AnnotationDrag& drag, const AnnotationDragView& v, int32_t x, int32_t y);

// The arrow keys on the selected annotation.
enum class ArrowKey : uint8_t { Up, Down, Left, Right };
// Moves com's box by one step in the key's direction as the page shows it (rotation in degrees):
// one millimetre, the grid width with the grid on (the moved edges then land on the grid), or
// one screen pixel with Ctrl. A form-field widget stays while its position is fixed. Returns
// whether the box moved.
bool ArrowKeyMove(TComment& com, ArrowKey key, int32_t rotation, bool ctrl, const AnnotationDragView& v,
                  bool fixformfields);

}  // namespace halvora
