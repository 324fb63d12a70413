// What the SVG export asks of the page painter for paint that SVG cannot say by itself: the
// colours of a shading's parameter, and pictures of pattern fills and of shadings other than
// axial and radial ones; the EMF export asks it for the pixels of pattern fills and shadings, and
// for the outlines of pattern strokes.
// The painter draws with Qt above the core; the window and the test tools hand one to the export.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct TShadingRec;
struct ttext;

// A part of a page and the picture that covers it: its lower-left corner in page points, its size
// in pixels and the pixels per point.
struct SvgPictureArea {
    double x = 0, y = 0;
    int32_t width = 0, height = 0;
    double scale = 1;
};

// A picture's pixels: rows from the top, each 0xAARRGGBB with its colour premultiplied by alpha.
struct SvgPicturePixels {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
};

class SvgFillPainter {
public:
    virtual ~SvgFillPainter() = default;
    // The colours (red in the low byte) the page painter gives the values s of shading sh's
    // function, through the shading's colour space.
    virtual std::vector<uint32_t> ColoursOfShading(DocumentState& doc, const TShadingRec& sh,
                                                   std::span<const float> s) = 0;
    // A PNG file of what the path record t paints over the area, on a clear ground, as the page
    // painter paints it (its pattern, its shading, its transparency); empty when none was made.
    virtual std::string PaintedArea(DocumentState& doc, const ttext& t, const SvgPictureArea& area) = 0;
    // The same picture as pixels; empty when none was made.
    virtual SvgPicturePixels PaintedPixels(DocumentState&, const ttext&, const SvgPictureArea&) { return {}; }
    // The outline of the path record t's stroke as the page painter fills it with a pattern at
    // scale pixels per point, in page points: "x y m", "x y l" and "x1 y1 x2 y2 x3 y3 c" lines;
    // empty when it is not known.
    virtual std::string StrokeArea(DocumentState&, const ttext&, double /*scale*/) { return {}; }
    // Gives the font record of text record t the installed face the page painter draws it with,
    // where the file embeds none, so that its glyph outlines are known.
    virtual void LoadInstalledFace(DocumentState&, const ttext&) {}
};

}  // namespace halvora
