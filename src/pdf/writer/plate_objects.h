// The colour separation's save of one plate: shadings, coloured tiling patterns and forms are
// written anew under their own numbers in the plate's grey, so that a fill with a pattern, or a
// form's content, shows on the plate as the ink it needs, like every flat colour of the
// regenerated pages. Uncoloured tiling
// patterns take the plate's grey from the page, through kPlatePatternSpaceName.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace halvora {

class DocumentState;
struct LoadedObjectExtent;
struct ObjectEditState;
struct TType3Glyph;

// The plate of a save: 0 cyan, 1 magenta, 2 yellow, 3 black (the order of the ink amounts the
// RGB-to-CMYK converter gives).
inline constexpr int32_t kPlateCount = 4;

// The plate whose flag is set (the colour separation sets one for a plate's conversion and save),
// -1 when none is.
int32_t PlateOfFlags(const ObjectEditState& e);

// The grey (0 full ink, 1 none) of an RGB colour (red in the low byte) on the plate.
float PlateGrey(DocumentState& doc, int32_t plate, uint32_t rgb);

// The colour space a plate's content selects an uncoloured tiling pattern by: the pattern's
// cells in the plate's grey.
inline constexpr std::string_view kPlatePatternSpaceName = "/HvPlatePattern";
inline constexpr std::string_view kPlatePatternSpace = "[/Pattern /DeviceGray]";

// A loaded object in plate form: its body (its text after the header, up to and without
// "endobj"), and the objects the plate adds for it (sampled functions: a function-based
// shading's grey, the tint transform of a mesh whose vertices carry colours), each a whole body
// under the number taken for it.
struct PlateForm {
    std::string body;
    std::vector<std::pair<int32_t, std::string>> added;
};

// The read procedures of the document's Type 3 glyphs, by the position just after their
// object's header: a glyph that sets its own colour (d0) paints in it on every plate unless its
// procedure is written in the plate's grey too.
using PlateGlyphProcs = std::unordered_map<int64_t, const TType3Glyph*>;
PlateGlyphProcs PlateGlyphProcedures(const DocumentState& doc);

// The objects a soft mask draws: each mask's group form and every object it reaches (the
// shadings, patterns, forms and pictures of its resources). Their colours are the mask's
// luminosity, not inks, so every plate copies them as loaded.
using PlateMaskObjects = std::unordered_set<int32_t>;
PlateMaskObjects PlateSoftMaskObjects(DocumentState& doc);

// Loaded object objnr in plate form when it is a shading, a pattern, a form that paints in
// colours of its own (not a soft mask's group) or one of glyphs; nothing for any other object,
// and for one whose colours cannot all be read (it is copied as loaded). A shading dictionary
// with a stream, a tiling pattern, a form and a glyph procedure come back with their stream.
// newnumber gives the number of an added object.
std::optional<PlateForm> PlateObjectBody(DocumentState& doc, int32_t plate, int32_t objnr, const LoadedObjectExtent& x,
                                         const PlateGlyphProcs& glyphs, const std::function<int32_t()>& newnumber);

}  // namespace halvora
