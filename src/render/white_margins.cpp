// The rendering behind "Remove white margins...".
#include "render/white_margins.h"

#include "document/crop_box.h"
#include "model/document_state.h"
#include "render/page_picture.h"

namespace halvora {

bool RemoveWhiteMarginsExecute(DocumentState& doc, ViewHost& host, int32_t page, double sdpi) {
    if (!(sdpi > 0)) return false;
    // Upright, not turned by /Rotate: the crop box lies in the page's own unturned space.
    dib picture;
    if (!PaintPageToDib(doc, host, page, 7200 / sdpi, sdpi, picture, true)) return false;
    return RemoveWhiteMargins(doc, page, picture);
}

}  // namespace halvora
