// Text objects: Type3 glyph procedures painted like small forms, glyphs of a FreeType face
// (embedded or installed) blended as coverage or taken as outlines, else the text through the
// window system's fonts.
#pragma once

#include "pdf/content/glyph_index.h"
#include "model/page_object.h"
#include "render/glyph_cache.h"

#include <QPainterPath>

namespace halvora {

struct ListContext;

// The size factor of the face's character size over the text's: 100 below 1 point, 2 from 10
// points on, 10 between.
int SizeFactor(float fsizeTf);

// Where a glyph whose origin falls on pen (pixels) is drawn: the pixel its origin is placed in
// and the quarter-pixel phase inside it across the page (down the page it is whole).
struct GlyphPlace {
    QPoint pixel;
    GlyphPhase phase;
};
GlyphPlace PlaceGlyph(const QPointF& pen);

// Paints text record t with fill and stroke alphas; clip (page points) collects the outlines of
// clipping render modes.
void PaintTextRecord(ListContext& c, ttext& t, int fillalpha, int strokealpha, QPainterPath* clip);

}  // namespace halvora
