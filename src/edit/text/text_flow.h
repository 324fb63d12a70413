// Lines and columns of the caret page found geometrically from the runs' rectangles (pixels of
// the upright page picture): the neighbouring run in each direction, the distance to a line's
// outer end, the movers that shift the rest of a line and the following lines by rewriting the
// runs' text matrices, and the flow area within which all of this looks. Headless.
#pragma once

#include "edit/text/caret_model.h"

#include <cstdint>
#include <memory>

namespace halvora {

class DocumentState;

// The flow area's limits in pixels of the caret page.
struct FlowPixels {
    int32_t x = 0, y = 0, x2 = 0, y2 = 0;  // right, bottom, left, top
};
FlowPixels FlowInPixels(DocumentState& doc, const CaretModel& c);

// The neighbour look-ups below for many objects of one page: the page's runs and the flow area
// are gathered once, when made (the page must not change while it is used).
class FlowNeighbours {
public:
    FlowNeighbours(DocumentState& doc, const CaretModel& c);
    ~FlowNeighbours();
    FlowNeighbours(const FlowNeighbours&) = delete;
    FlowNeighbours& operator=(const FlowNeighbours&) = delete;
    int32_t Right(int32_t obj) const;
    int32_t Left(int32_t obj) const;
    int32_t Bottom(int32_t obj) const;
    int32_t Top(int32_t obj, bool mustnotbeinnextline) const;

private:
    struct Runs;
    DocumentState& doc_;
    bool valid_ = false;
    FlowPixels f_;
    std::unique_ptr<Runs> runs_;
};

// Neighbour look-ups from record obj: the index in texte of the nearest run, -1 for none.
int32_t GetObjectOntheright(DocumentState& doc, const CaretModel& c, int32_t obj);
int32_t GetObjectOntheleft(DocumentState& doc, const CaretModel& c, int32_t obj);
int32_t GetObjectOntheBottom(DocumentState& doc, const CaretModel& c, int32_t obj);
// With mustnotbeinnextline false only a run in the line directly above counts.
int32_t GetObjectOnthetop(DocumentState& doc, const CaretModel& c, int32_t obj, bool mustnotbeinnextline);

// The distance in pixels from orre to the outer end of its line or column within the flow area.
float MoveObjToTheOuterRight(DocumentState& doc, const CaretModel& c, const TRect& orre);
float MoveObjToTheOuterLeft(DocumentState& doc, const CaretModel& c, const TRect& orre);
float MoveObjToTheOuterBottom(DocumentState& doc, const CaretModel& c, const TRect& orre);
float MoveObjToTheOuterTop(DocumentState& doc, const CaretModel& c, const TRect& orre);

// Straight movers: the runs after orre on its line (right, left) or column (bottom, top) move by
// (deltax right, deltay up) pixels. The page is not read again: the moved runs' geometry follows
// and the record list stays equal to a fresh reading of the rewritten content. The caret's
// ordinal grows by the records the moves added before it. Returns how many runs moved.
int32_t CorrectObjsOnTheRight(DocumentState& doc, CaretModel& c, int32_t obj, float deltax, float deltay,
                              const TRect& orre);
int32_t CorrectObjsOnTheLeft(DocumentState& doc, CaretModel& c, int32_t obj, float deltax, float deltay,
                             const TRect& orre);
int32_t CorrectObjsOnTheBottom(DocumentState& doc, CaretModel& c, int32_t obj, float deltax, float deltay,
                               const TRect& orre);
int32_t CorrectObjsOnTheTop(DocumentState& doc, CaretModel& c, int32_t obj, float deltax, float deltay,
                            const TRect& orre);

// Diagonal movers: the rest of the line (and theobj itself with moveself) moves by both
// components, the following lines by the one across the line only. Without reflow only theobj
// moves (with moveself).
int32_t CorrectObjsOnTheBottomAndOnTheRight(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax,
                                            float deltay, const TRect& orre, bool moveself);
int32_t CorrectObjsOnTheTopAndOnTheLeft(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax, float deltay,
                                        const TRect& orre, bool moveself);
int32_t CorrectObjsOnTheLeftAndOnTheBottom(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax,
                                           float deltay, const TRect& orre, bool moveself);
int32_t CorrectObjsOnTheRightAndOnTheTop(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax,
                                         float deltay, const TRect& orre, bool moveself);

// The flow area: with maximum the page box less a margin of 216 / dpi x 100 / zoom points on the
// right and bottom; else grown from run startobj over the runs near it and reaching out to the
// next obstacle in the reading direction and the direction in which lines follow. pagebitwidth
// and pagebitheight are the upright page picture's size in pixels (0: from the view).
void FindMaxx(DocumentState& doc, CaretModel& c, bool maximum, int32_t startobj, bool useotherwidth, float ow, float oh,
              int32_t pagebitwidth = 0, int32_t pagebitheight = 0);

}  // namespace halvora
