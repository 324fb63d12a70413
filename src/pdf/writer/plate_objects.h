// The colour separation's save of one plate: shadings and coloured tiling patterns are written
// anew under their own numbers in the plate's grey, so that a fill with a pattern shows on the
// plate as the ink it needs, like every flat colour of the regenerated pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvora {

class DocumentState;
struct LoadedObjectExtent;
struct ObjectEditState;

// The plate of a save: 0 cyan, 1 magenta, 2 yellow, 3 black (the order of the ink amounts the
// RGB-to-CMYK converter gives).
inline constexpr int32_t kPlateCount = 4;

// The plate whose flag is set (the colour separation sets one for a plate's conversion and save),
// -1 when none is.
int32_t PlateOfFlags(const ObjectEditState& e);

// The grey (0 full ink, 1 none) of an RGB colour (red in the low byte) on the plate.
float PlateGrey(DocumentState& doc, int32_t plate, uint32_t rgb);

// The body of loaded object objnr (its text after the header, up to and without "endobj") in
// plate form when it is a shading or a pattern that paints in colours of its own; nothing for any
// other object, and for one whose colours cannot all be read (it is copied as loaded).
// A shading dictionary with a stream, and a tiling pattern, come back with their stream.
std::optional<std::string> PlateObjectBody(DocumentState& doc, int32_t plate, const LoadedObjectExtent& x);

}  // namespace halvora
