// Which handle lies under the pointer: the handles of the selected annotation (with the page
// view's cursor for every tool), the eight resize handles of the object selection, and its
// rotation centre, skew and rotate handles in rotate mode. The answers are handle numbers, grab
// offsets and cursor codes; the page view maps the codes to cursors.
#pragma once

#include "model/comment_record.h"
#include "model/page_object.h"

#include <cstdint>
#include <optional>

namespace halvora {

struct TPageRec;

// Cursor codes of the page view. 1 to 8 are the sizing arrows (1 and 4 north-west to south-east,
// 2 and 3 north-east to south-west, 5 and 6 north-south, 7 and 8 west-east).
namespace cursor {
inline constexpr int32_t kSizeNWSE = 1;
inline constexpr int32_t kSizeNESW = 2;
inline constexpr int32_t kSizeNS = 5;
inline constexpr int32_t kSizeWE = 7;
inline constexpr int32_t kHand = 9;
inline constexpr int32_t kArrowSystem = 10;
inline constexpr int32_t kMagnifier = 11;
inline constexpr int32_t kMultiDrag = 12;
inline constexpr int32_t kPen = 13;
inline constexpr int32_t kNotes = 14;
inline constexpr int32_t kDrop = 1009;
inline constexpr int32_t kRotate = 1110;
inline constexpr int32_t kArrow = -2;
inline constexpr int32_t kCross = -3;
inline constexpr int32_t kBeam = -4;
inline constexpr int32_t kVSize = -7;
inline constexpr int32_t kHSize = -9;
inline constexpr int32_t kDrag = -12;
inline constexpr int32_t kHSplit = -14;
inline constexpr int32_t kVSplit = -15;
}  // namespace cursor

// Handle numbers (dragmod and dragmod2).
namespace handle {
inline constexpr int32_t kNone = 0;
// 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right, 5 top, 6 bottom, 7 left, 8 right.
inline constexpr int32_t kMove = 9;
inline constexpr int32_t kRotationCentre = 10;
inline constexpr int32_t kRotate = 11;
inline constexpr int32_t kSkewTop = 12;
inline constexpr int32_t kSkewBottom = 13;
inline constexpr int32_t kSkewLeft = 14;
inline constexpr int32_t kSkewRight = 15;
inline constexpr int32_t kLineStart = 45;
inline constexpr int32_t kLineEnd = 46;
inline constexpr int32_t kVertex = 47;
}  // namespace handle

// The checked tool as far as the hover cursor tells tools apart.
enum class HoverTool : uint8_t {
    Other,           // any tool not listed: the multiple-drag cursor
    Zoom,            // magnifier
    Note,            // notes cursor
    ShapeAnnotation, // cloud, polygon, polyline, rectangle, ellipse, line, free highlights: cross
    Freehand,        // marker and pencil: pen
    Hand,            // hand
    TextMarking,     // highlight, strikeout, underline, direct editing, split text: beam
    TextOther,       // other text tools: multiple drag
};

// The tool state and view the hit tests read.
struct HandleView {
    int32_t r = 0;               // rotation code of view and page (CombineRotation)
    bool pointerTool = false;    // Pointer or Selection checked with the pointer group flag
    bool selectionTool = false;  // it is Selection
    HoverTool tool = HoverTool::Other;
    double zoom = 100;
    int32_t dpi = 96;
    float pageboxleft = 0;       // the page box's left edge in points
};

// The answer of the annotation hit test.
struct AnnotationHandleHit {
    int32_t dragmod = handle::kNone;
    int32_t ausx = 0, ausy = 0;  // grab offset (the pointer itself for 9, 45, 46, 47)
    int32_t cursor = cursor::kArrow;
    // Line ends (45, 46) or the vertex (47) at the press, inches relative to the box corner.
    float opointx = 0, opointy = 0, opointx2 = 0, opointy2 = 0;
    int32_t inknrtodrag = 0;
    // A press here toggles the checked state of the visible button widget under it.
    bool togglesbutton = false;
};

// The page's selected annotation when its number is valid and it has handles (not a text markup
// mark or kind 0); nullptr otherwise.
const TComment* HandledComment(const TPageRec& page);

// An annotation box edge in inches to page pixels (nullopt when absurd or not finite).
std::optional<int32_t> CommentPixelX(const HandleView& v, double inches);
std::optional<int32_t> CommentPixelY(const HandleView& v, double inches);

// The handles of the selected annotation com (nullptr: none) under (x, y) page pixels, or the
// cursor of the checked tool when the pointer tool is not active.
AnnotationHandleHit setdragmod(const HandleView& v, const TComment* com, int32_t x, int32_t y);

// The answer of the selection hit tests; no cursor means the cursor stays as it is.
struct SelectionHandleHit {
    int32_t dragmod2 = handle::kNone;
    int32_t ausx = 0, ausy = 0;
    std::optional<int32_t> cursor;
};

// The eight resize handles of the selection rectangle rre (page pixels), 3 pixels each way.
SelectionHandleHit setdragmod2(const HandleView& v, bool globalselected, const TRect& rre, int32_t x, int32_t y);
// In rotate mode: the rotation centre (5 pixels), the four skew handles and the four rotate
// handles, which lie inside the rectangle and reach 3 pixels out.
SelectionHandleHit setdragmod3(const HandleView& v, bool globalselected, const TRect& rre, int32_t rotx, int32_t roty,
                               int32_t x, int32_t y);

}  // namespace halvora
