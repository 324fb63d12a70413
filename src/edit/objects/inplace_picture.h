// The commands of the in-place menu of one picture (the object under the menu, a 0-based index in
// texte): change its size by 1.1 or its reciprocal, give it a new position and size, skew, mirror
// or flip it. Dialog values come in as arguments.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

// "Change size (++)" and "Change size (--)". False when nothing changed.
bool ZoomPicinClick(DocumentState& doc, int32_t popupobjnr);
bool ZoomPicOutClick(DocumentState& doc, int32_t popupobjnr);

// "Position and size...": the picture's origin to x inches from the page's x = 0 and y inches
// below the top of the page box, scaled by zoompercent.
bool PosPicClick(DocumentState& doc, int32_t popupobjnr, float x, float y, float zoompercent);

bool SkewPicClick(DocumentState& doc, int32_t popupobjnr, float skewxdeg, float skewydeg);
bool MirrorPicClick(DocumentState& doc, int32_t popupobjnr);
bool FlipPicClick(DocumentState& doc, int32_t popupobjnr);

}  // namespace halvora
