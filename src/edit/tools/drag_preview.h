// What the page view draws over the page pictures for the gesture in progress: the selection
// frame, the moved or turned marks of the selected objects, rubber bands and lines. All positions
// are page pixels of one page; the window maps them to the screen and draws them, so the page
// pictures themselves never change while the pointer moves.
#pragma once

#include "model/page_object.h"

#include <QLine>
#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvora {

class DocumentState;
class PageGestures;

struct DragPreview {
    int32_t page = 0;                         // the page of the marks; 0 draws nothing
    std::optional<QRect> frame;               // the selection frame with its handles
    bool rotatemode = false;                  // the frame shows the rotate and skew handles
    QPoint centre;                            // the rotation centre in rotate mode
    bool dragging = false;                    // a drag of the frame is under way
    std::vector<TTextMarkInt> quads;          // the selected objects' marks where they will go
    std::optional<QPolygon> outline;          // the turned or skewed frame
    std::optional<QRect> pixelsFrom;          // these pixels of the page picture ...
    QRect pixelsTo;                           // ... are shown here (a move or resize)
    std::optional<QRect> band;                // a rubber band
    std::optional<QLine> line;                // a drawn line (fine rotation, vertex drag)
    std::optional<QPoint> cross;              // the pointer before the first press of a page mode
    std::optional<QRect> annotation;          // a dragged annotation's rectangle
    // The handles of the selected line annotation (its two ends) or vertex annotation (its
    // vertices in order; a polygon closes).
    std::optional<QLine> lineends;
    std::vector<QPoint> vertices;
    bool closed = false;
    std::vector<QPoint> endpoints;            // path end points a drawing tool snaps to
    std::vector<QLine> flowlines;             // a reflow limit line being dragged (red)
};

DragPreview PreviewOf(DocumentState& doc, const PageGestures& gestures);

}  // namespace halvora
