// The band the text tools show under the pointer before a click adds text: where the text's
// first line will stand, snapped to the start or the line of text already on the page, with the
// red guides to the text it lines up with.
#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;

struct AddTextPreviewInputs {
    int32_t page = 0;      // 1-based
    int32_t X = 0, Y = 0;  // the pointer, page pixels
    int32_t W = 0, H = 0;  // the page's size in page pixels
    double zoom = 100, dpi = 96;
    double originx = 0, originy = 0;  // the page box's lower-left corner, points
    bool shift = false;               // no alignment search
    bool alt = false;                 // free position, no guides
    double fontsize = 12;             // points
    double angle = 0;                 // degrees counter-clockwise, the page's /Rotate included
};

struct AddTextPreviewBand {
    QPointF at;                  // the pointer after snapping: the new text's baseline start
    QPointF top;                 // the top-left corner of the first line, where the hint text stands
    QPolygonF band;              // the line's band: top-left, top-right, bottom-right, bottom-left
    std::vector<QLineF> outline; // top edge, left edge, bottom edge
    std::vector<QLineF> guides;  // to the text the new text lines up with
    double height = 0;           // the font's height in pixels, negative (above the baseline)
};

// Searches the page's text objects for a start and a line within 7 pixels at zoom 100 (scaled
// with the zoom) and lays out the band. Every text object of the document loses its hover mark
// unless Shift is held, as the search runs over the whole list.
AddTextPreviewBand AddTextPreviewOf(DocumentState& doc, const AddTextPreviewInputs& in);

}  // namespace halvora
