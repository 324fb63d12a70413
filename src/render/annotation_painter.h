// Annotations and form-field widgets painted over a page: the normal appearance of the current
// state placed on the annotation's rectangle, or the program's own drawing of the kind (icons,
// text markups, comment boxes, standard stamp names, shapes and form fields).
#pragma once

#include "model/page_record.h"

#include <QPainter>

#include <cstdint>

namespace halvora {

struct PaintSession;
struct TBitmapPart;

// Paints the comments of page (1-based) in list order, later ones over earlier ones, onto bit
// through painter; box is the page box the page was painted with.
void PaintAnnotations(PaintSession& s, QPainter& painter, TBitmapPart& bit, int32_t page, const TPageBox& box);

}  // namespace halvora
