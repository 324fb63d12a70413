// The document's optional-content groups (layers) and their default configuration: which groups
// are visible when the document opens and how the layer list is ordered and labelled.
#pragma once

#include "model/optional_content_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace halvora {

class DocumentState;

// Sets visible of the first group with this object and generation number; none: no effect.
void setocgvisible(DocumentState& doc, int32_t tobj, int32_t tgen, bool vis);

// The optional-content part of reading the catalog: the groups of /OCProperties, their names,
// the default configuration and the visibility it gives. Runs when OCPropertiessetted is set.
void ReadOptionalContentProperties(DocumentState& doc);

}  // namespace halvora
