// Turning a page's content itself (a transformation put in front of the content), and turning
// every logically rotated page into an unrotated page that looks the same.
#pragma once

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;

// Turns page apag (1-based) counter-clockwise by `degrees` about the centre of its page box: the
// media box becomes the bounding box of the turned page at the origin and the crop box is
// dropped. The page is interpreted again only when dointerpret is set. Other page numbers do
// nothing. A page whose content is not decoded stays as it was and gets message 53.
// True when the page was turned.
bool PageRotatePhysical(DocumentState& doc, int32_t apag, float degrees, bool dointerpret);

// "Rotate +90°" / "Rotate -90°" on the pages whose flag is set: the logical rotation turns by
// degrees (a multiple of 90) and stays within 0, 90, 180 and 270. Marks the document modified
// when a page turned.
void RotatePagesLogical(DocumentState& doc, const std::vector<bool>& selected, int32_t degrees);

// Every page with a non-zero /Rotate is turned back physically and gets rotation 0; then all
// interpretation is dropped.
void RemovePageRotationExecute(DocumentState& doc);

}  // namespace halvora
