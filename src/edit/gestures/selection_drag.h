// The drag of the object selection by its frame or handles: where the frame goes while the pointer
// moves (move, resize with or without keeping proportions, the rotation angle and its text, the
// rotate and skew matrices of the preview) and the one page-space matrix the release hands to
// DoMatrixTransformation. All positions are page pixels (y down) unless said otherwise.
#pragma once

#include "edit/gestures/press_mapping.h"
#include "edit/objects/view_geometry.h"
#include "model/page_object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace halvora {

// Modifier keys held during a drag.
struct DragKeys {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The drag as the press started it.
struct SelectionDrag {
    int32_t handle = 0;      // dragmod2 at the press: 0 or 9 move, 1 to 8 resize, 10 centre, 11 rotate, 12 to 15 skew
    TRect start;             // the selection rectangle at the press
    PixelPoint press;        // the pointer at the press
    PixelPoint rotcentre;    // the rotation centre at the press
};

// Shift keeps the pointer on the press row, else Ctrl on its column (every mode, preview and
// release alike).
PixelPoint ConstrainPointer(const SelectionDrag& d, DragKeys keys, PixelPoint p);

// The selection rectangle for the pointer at p in the move, resize and edge modes (0 to 9); the
// corners keep the start's proportions unless Alt is held. Other modes give the start rectangle.
TRect DraggedRect(const SelectionDrag& d, PixelPoint p, bool alt);

// Corner handle 1 to 4 dragged to rect: the rectangle of the start's proportions at the corner
// opposite the handle, following the pointer along the axis that needs the larger scale.
TRect AspectResize(int32_t handle, const TRect& start, const TRect& rect);

// The rotation centre moved by the pointer (mode 10).
PixelPoint MovedCentre(const SelectionDrag& d, PixelPoint p);

// The clockwise turn on the screen, 0 to 2 pi, from the press direction to the pointer about the
// centre; near multiples of pi / 4 it snaps unless Alt is held. nullopt while the pointer or the
// press lies on the centre: there is no direction, and the drag changes nothing.
std::optional<float> RotationAngle(PixelPoint centre, PixelPoint press, PixelPoint p, bool alt);
// The angle as the status bar shows it: degrees with two decimals, above 180 as negative, and a
// degree sign ("-5.00°", UTF-8).
std::string AngleText(float w);

// The preview matrices in page pixels: the turn by w about the centre, and the skew of handle 12
// to 15 of rre by the pointer's offset from the press.
TMatrixx RotationPreviewMatrix(float w, PixelPoint centre);
TMatrixx SkewPreviewMatrix(int32_t handle, const TRect& rre, PixelPoint press, PixelPoint p);
// A quadrilateral's corners through a pixel matrix.
TTextMarkInt TransformQuad(const TTextMarkInt& q, const TMatrixx& m);

// What the release knows.
struct SelectionRelease {
    SelectionDrag drag;
    TRect last;                 // the rectangle of the last preview
    PixelPoint pointer;         // the release point, constrained by ConstrainPointer
    PixelPoint snap;            // what snapping the moved rectangle added (moves only)
    std::optional<float> wink;  // the turn of the last preview (mode 11)
    ViewGeometry view;              // page pixels to page points
};

// The page-space matrix of the drag for DoMatrixTransformation mode 0. nullopt when nothing is
// to change: the centre was moved, a resize to or from no width or height, a rotation without
// angle, or a matrix that is singular or not finite.
std::optional<TMatrixx> SelectionReleaseMatrix(const SelectionRelease& r);

// A click on the selection without movement switches rotate mode: the rectangle did not change
// and the handle was no rotate-mode handle.
bool TogglesRotateMode(int32_t handle, const TRect& start, const TRect& last);
// The rotation centre of a rectangle: its middle, halves rounded toward zero.
PixelPoint RectCentre(const TRect& r);

}  // namespace halvora
