// Fills of the EMF export that no brush says: a path filled with a pattern, a shading painted by
// "sh", and text filled with a pattern. The page painter's picture of the fill covers the
// object's box at the metafile's own pixel size, cut to the object's outline (the path, or the
// outlines of the glyphs) and to the clips the page set.
#pragma once

#include "export/emf_export.h"
#include "export/fill_areas.h"

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;
class EmfWriter;
class SvgFillPainter;
struct EmfPoint;

class EmfPaintedFills {
public:
    EmfPaintedFills(DocumentState& doc, SvgFillPainter& painter, int32_t page, const EmfExportOptions& options);

    // Whether t's fill is painted as a picture instead of in its colour (a path's stroke is not).
    bool Paints(const ttext& t) const;
    // Draws t's fill as a picture; false, with nothing written, for text whose glyph outlines are
    // unknown (a Type3 font, a font without a face), which keeps its colour.
    bool Draw(EmfWriter& canvas, const ttext& t);
    // Follows the clip of the page's records: q, Q and clipping paths (after t was drawn, since a
    // path's own clip applies to what comes after it).
    void Follow(const ttext& t);

private:
    bool PaintsPattern(int32_t patnr) const;
    SvgBox ClipBox() const;
    EmfPoint Point(double x, double y) const;
    // Cuts the clip to the page's clips in force.
    void SelectPageClips(EmfWriter& canvas) const;
    // The area grown to whole metafile pixels, so that a picture's pixels fall on the metafile's.
    SvgBox OnPixels(const SvgBox& area) const;
    // The picture of what record t paints over area (page points), at the metafile's pixels.
    void DrawPicture(EmfWriter& canvas, const ttext& t, const SvgBox& area);

    DocumentState& doc_;
    SvgFillPainter& painter_;
    int32_t page_ = 0;
    double k_ = 1;
    int32_t windowheight_ = 0;
    SvgBox media_;
    PageClips clips_;
};

}  // namespace halvora
