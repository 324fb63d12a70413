// Boxes on the page that the painted fills of the exports cover: those of a path's points, of a
// text record's glyphs and of a shading's box, and the path records of such a box.
#pragma once

#include "model/page_object.h"

#include <limits>
#include <vector>

namespace halvora {

struct TShadingRec;

// A box on the page in points.
struct SvgBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return !(x1 > x0 && y1 > y0); }
};

// The box that every Include grows: empty until then.
inline constexpr SvgBox kNothing{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};

// Whether the page painter paints the shading: a function, or for a mesh its stream.
bool Paintable(const TShadingRec& sh);
SvgBox Intersect(const SvgBox& a, const SvgBox& b);
SvgBox Grown(const SvgBox& b, double by);
void Include(SvgBox& b, double x, double y);
// The box of a path's points and control points: a curve lies inside its control points.
SvgBox PathBox(const ttext& t);
// The box of a box of shading space placed on the page by m.
SvgBox MappedBox(const TBox& box, const TMatrixx& m);
// The box of a text record's glyphs on the page: its advance, from a little below its base line
// to its size above, grown by half its size on every side, since a reader draws the text in a font
// of its own whose letters may reach a little further.
SvgBox TextBox(const ttext& t);
// A rectangle as the segments of a path record: a move, three lines and the close.
std::vector<TPathPoint> RectanglePath(const SvgBox& b);
// A record filling box area with text record t's fill, in the text's place: what the page painter
// paints when it fills a box where the text stands, to be cut to the glyphs afterwards.
ttext TextFillOverBox(const ttext& t, const SvgBox& area);

// The clipping paths in force as a page's records are followed: q, Q and clipping paths.
class PageClips {
public:
    // Follows record t, after t itself was written: a path's own clip applies to what comes after it.
    void Follow(const ttext& t);
    // The part of media that the clips in force leave.
    SvgBox Box(const SvgBox& media) const;
    // The clipping path records in force, outermost first.
    const std::vector<const ttext*>& InForce() const { return clips_; }

private:
    std::vector<const ttext*> clips_;
    std::vector<size_t> saved_;  // how many clips there were at each open q
};

}  // namespace halvora
