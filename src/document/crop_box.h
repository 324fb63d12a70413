// Crop boxes: margins measured inwards from the media box, removing the crop box, and fitting it
// to the ink of the page (the non-white pixels of a rendering at one pixel per point).
#pragma once

#include "model/small_dialog_values.h"
#include "model/page_record.h"
#include "platform/dib/dib.h"

#include <cstdint>
#include <optional>

namespace halvora {

class DocumentState;

// The margins (inches) the page's crop box leaves; all 0 without one.
CropBoxValues CropMarginsOf(const TPageRec& page);

// Sets the crop box of 1-based page `page` to the margins when at least one inch of the media
// box stays in each direction; records an undo state and marks the document modified. False when
// the page was left as it was.
// Margins in inches; `allpages` is not read here.
bool ApplyCropMargins(DocumentState& doc, int32_t page, const CropBoxValues& m);
// "Edit crop box..." after OK: the page, or every page when m.allpages; the number changed.
int32_t EditCropBoxApply(DocumentState& doc, int32_t page, const CropBoxValues& m);

// Drops the crop box of the page (its values stay in the record). False for no such page.
bool RemoveCropBox(DocumentState& doc, int32_t page);

// The smallest and largest column and row (rows counted from the bottom) of the pixels that are
// not white in a 24-bit picture; nothing when every pixel is white.
struct InkBounds {
    int32_t minx = 0, miny = 0, maxx = 0, maxy = 0;
};
std::optional<InkBounds> ScanInk(const dib& picture);

// Narrows the page's crop box (its page box when it has none) to the ink of `picture`, the page
// rendered upright at one pixel per point. Pages whose ink spans fewer than two rows keep their
// box. True when the box changed.
bool RemoveWhiteMargins(DocumentState& doc, int32_t page, const dib& picture);

}  // namespace halvora
