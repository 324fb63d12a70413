// The document catalog as the opening reads it: where the page tree, metadata, form, outlines,
// names dictionary and optional content are, and the positions at which the writer splices new
// or changed catalog entries into the copied catalog bytes.
#pragma once

#include "model/catalog_state.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// Reads the catalog whose object header the lexer has just passed, then the names dictionary
// and the optional-content properties it names. Leaves the parsed-object stack empty.
void ReadCatalog(DocumentState& doc);

}  // namespace halvora
