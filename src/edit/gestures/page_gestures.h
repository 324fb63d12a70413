// The two-press page modes of the page view: the crop box drawn for the current page, the odd,
// the even or all pages (each changed page one undo state), the fine rotation by a drawn line,
// and the rectangle of "Copy a part of the page as picture".
#pragma once

#include "edit/gestures/press_mapping.h"
#include "model/page_record.h"

#include <cstdint>
#include <optional>

namespace halvora {

class DocumentState;

// The rectangle between two presses (page pixels) in points of the page, ordered min x, min y,
// max x, max y; box is the page's effective page box. nullopt when it has no width or height.
std::optional<TPageBox> PressRectangle(const PixelScale& s, const TPageBox& box, PixelPoint start, PixelPoint end);

enum class CropPages : uint8_t { Current, Odd, Even, All };

// Makes crop the crop box of the current page, or of every odd, even or any page; every changed
// page gets its own undo state. Returns the number of pages changed.
int32_t ApplyPageCrop(DocumentState& doc, CropPages pages, const TPageBox& crop);

// The turn of a line drawn from start to end on the screen (y down), in degrees folded into
// -45 .. 45: a line drawn at 100 degrees turns the page by 10.
float FineRotationAngle(PixelPoint start, PixelPoint end);
// Turns the current page's content so that the drawn line becomes level or upright. A line of no
// length, or of an angle that is a multiple of 90 degrees, changes nothing. Returns whether the
// page was turned.
bool ApplyFineRotation(DocumentState& doc, PixelPoint start, PixelPoint end);

}  // namespace halvora
