// Text marking with the mouse (marked characters filled in blue), the caret a click places, and
// the red reflow guides of the page being typed on, drawn over a painted page.
#pragma once

#include "model/text_marking_state.h"
#include "model/page_object.h"
#include "model/page_record.h"

#include <cstdint>
#include <vector>

class QPainter;

namespace halvora {

class DocumentState;
class ScreenFontMeasure;

// A box in pixels of the upright page picture.
struct PixelBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The box of every character of a text record on a page painted at scale, height pixels high.
std::vector<PixelBox> CharacterBoxes(const ttext& t, const TPageBox& box, double scale, int32_t height,
                                     ScreenFontMeasure& measure);

// The vertical band of the text lines a marking rectangle touches; empty (top > bottom) in block
// mode or for a click that places the caret.
PixelBox MarkTextLineBand(DocumentState& doc, int32_t page, const TPageBox& box, double scale, int32_t height,
                          const TextMarkingState& state);

// Fills the marked characters of page in blue and records them, or places the caret for a click.
// Draws in the painter's current (upright page pixel) coordinates.
void PaintTextMarking(DocumentState& doc, QPainter& painter, int32_t page, const TPageBox& box, double scale,
                      double dpi, double zoom, int32_t height, const TextMarkingState& state, const PixelBox& band,
                      TextMarkingResult& result);

// The reflow limits as red double lines over a width x height page picture.
void DrawReflowLimits(QPainter& painter, int32_t page, double scale, int32_t width, int32_t height,
                      const TextMarkingState& state, TextMarkingResult& result);

}  // namespace halvora
