// The ends of the drags of the area and single-object tools: the graphics in a moved or changed
// area, the text in a moved area, and one moved text object. Each rewrites the page's content
// once from the last object to the first, so that the byte ranges of the objects still to do stay
// valid, and interprets the page once: one undo state per gesture.
#pragma once

#include "edit/objects/transform_writers.h"
#include "model/page_object.h"

#include <cstdint>
#include <optional>

namespace halvora {

class DocumentState;

// The text matrix that moves text run t by (dx, dy) page pixels (y down) at k points per pixel:
// the displacement taken back through the run's CTM. nullopt when the CTM is singular.
std::optional<TMatrixx> TextMoveMatrix(const ttext& t, int32_t dx, int32_t dy, float k);

// "Move area" of the graphics tools: every highlighted path of the current page moves by (dx, dy)
// page pixels. Returns how many moved.
int32_t MoveGraphicsArea(DocumentState& doc, int32_t dx, int32_t dy);
// "Change area": every highlighted path of the current page changes as the dialog says.
int32_t ChangeGraphicsArea(DocumentState& doc, const GraphicsChange& values);

// "Move area" of the text tools: every text run of the current page whose screen rectangle the
// area (page pixels) selects moves by (dx, dy) page pixels. Returns how many moved.
int32_t MoveTextArea(DocumentState& doc, const TRect& area, int32_t dx, int32_t dy);
// "Move" of the text tools: text run number obj (1-based) moves by (dx, dy) page pixels.
bool MoveTextObject(DocumentState& doc, int32_t obj, int32_t dx, int32_t dy);

}  // namespace halvora
