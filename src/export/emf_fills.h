// Fills of the EMF export that no brush says: a path filled or stroked with a pattern, a shading
// painted by "sh", and text filled with a pattern. The page painter's picture of the fill covers the
// object's box at the metafile's own pixel size, cut to the object's outline (the path, the
// stroke's outline, or the outlines of the glyphs) and to the clips the page set.
#pragma once

#include "export/emf_export.h"
#include "export/fill_areas.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;
class EmfWriter;
class SvgFillPainter;
struct EmfPoint;
struct SvgPicturePixels;

class EmfPaintedFills {
public:
    EmfPaintedFills(DocumentState& doc, SvgFillPainter& painter, int32_t page, const EmfExportOptions& options);

    // Whether t's fill is painted as a picture instead of in its colour.
    bool Paints(const ttext& t) const;
    // Whether the path record t's stroke is painted as a picture instead of in its colour.
    bool PaintsStroke(const ttext& t) const;
    // Draws t's fill as a picture. Text is cut to its glyph outlines; where they are unknown (a
    // Type3 font, a font without a face) the picture is kept where the glyphs are painted.
    void Draw(EmfWriter& canvas, const ttext& t);
    // Draws the path record t's stroke as a picture cut to the stroke's outline; false, with
    // nothing written, when the painter gives no outline.
    bool DrawStroke(EmfWriter& canvas, const ttext& t);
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
    // The picture of what record t paints over area (page points), at the metafile's pixels,
    // without the clear rows and columns around what it paints. clipped: a clip along the area's
    // edge cuts the picture's outer pixels. With coverage, each pixel is kept as much as the
    // record coverage paints it.
    void DrawPicture(EmfWriter& canvas, const ttext& t, const SvgBox& area, bool clipped = true,
                     const ttext* coverage = nullptr);
    // Whether the text record's font is a Type3 font.
    bool Type3(const ttext& t) const;
    // Cuts the clip to the pixels that cover paints at least half, the picture's top-left pixel at
    // at (metafile pixels).
    void SelectCoveredPixels(EmfWriter& canvas, const SvgPicturePixels& cover, EmfPoint at) const;
    // Cuts the clip to the outlines ("x y m" lines, see TextOutlines) and gives their box.
    SvgBox SelectOutlineClip(EmfWriter& canvas, std::string_view outlines) const;

    DocumentState& doc_;
    SvgFillPainter& painter_;
    int32_t page_ = 0;
    double k_ = 1;
    int32_t windowheight_ = 0;
    SvgBox media_;
    PageClips clips_;
};

}  // namespace halvora
