// The field tree as the form dictionary's /Fields array lists it, for widgets that a field names
// in its /Kids without naming the field back in /Parent (files of some writers do this).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace halvora {

class DocumentState;

// The field whose /Kids names the object, walking down from /Fields; nothing when no field does.
// The walk is made once per opening, on the first call.
std::optional<std::pair<int32_t, int32_t>> FieldOfKid(DocumentState& doc, std::pair<int32_t, int32_t> kid);

}  // namespace halvora
