// The tools that change pixels with the mouse: the brush with its clone, replace and retouch
// variants, lines and shapes, the flood fill, the pipette and the placing of a text block.
#pragma once

#include "imageeditor/image_frame.h"

namespace halvora {

// A press with one of the painting tools (brush family, pipette, fill, line, shape).
void PressPaintingTool(ImageFrame& f, MouseButton button, KeyState keys, int32_t X, int32_t Y);

// Brush stamps along the line from (x1, y1) to (x2, y2), picture pixels.
void BrushLine(ImageFrame& f, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t farbe);

// The line or shape of the running stroke, committed on release.
void CommitLineOrShape(ImageFrame& f);

// A flood fill at picture point (x, y) with the fill tool's settings.
void FloodFill(ImageFrame& f, int32_t x, int32_t y);

// The sample converted to the picture's depth and palette; empty when it cannot be made.
dib ConvertPatternToPicture(const dib& picture, const dib& sample);

// Starts placing a lettered block: textMask holds 1 at the letters' pixels; the block is made in
// col1 and follows the mouse until the next press puts it down as a floating selection.
void InsertTextAsSelection(ImageFrame& f, dib textMask);

}  // namespace halvora
