// Moving an object drawn under a soft mask. The mask lies where the graphics state that set it
// placed it, which the "cm" a move puts around the object does not reach: the object would slide
// out from under its mask and be cut off where the mask ends, or vanish.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace halvora {

class DocumentState;

// The text that sets record t's soft mask again under the matrix in force where it stands, both
// right after the move's "cm" (the mask moves with the object) and right after its inverse (the
// mask is back in its place for the objects that follow). Nothing when t is under no soft mask,
// or when its mask came from a state that cannot be set again without changing anything else:
// one set before the last graphics state, or one that names entries content operators also set
// (line width, dash, font), which may have changed since.
// states remembers per graphics state whether it can be set again, for the many objects of a
// drawing under one mask.
using SettableStates = std::unordered_map<int32_t, bool>;
std::optional<std::string> SoftMaskSetAgain(DocumentState& doc, const ttext& t, SettableStates& states);

}  // namespace halvora
