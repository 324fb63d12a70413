// A path record's segments written into a metafile's path.
#pragma once

#include "model/page_object.h"
#include "platform/metafile/emf_writer.h"

namespace halvora {

// The path of page points as the metafile's moves, lines, curves and closes; point maps a page
// point to the metafile's.
template <typename ToPoint>
void AddPath(EmfWriter& canvas, const ttext& t, const ToPoint& point) {
    for (const TPathPoint& e : t.path) {
        if (e.closes) {
            canvas.CloseFigure();
        } else if (e.draws && e.curve) {
            canvas.PolyBezierTo(point(e.c1x, e.c1y), point(e.c2x, e.c2y), point(e.endx, e.endy));
        } else if (e.draws) {
            canvas.LineTo(point(e.endx, e.endy));
        } else {
            canvas.MoveTo(point(e.endx, e.endy));
        }
    }
}

}  // namespace halvora
