// The first showing of the main window as far as the core takes part: the options are loaded, the
// command line's language applied, the texts put through the translator, the document marked as
// not modified, and the command line read.
#pragma once

#include "app/command_line.h"

#include <optional>

namespace halvora {

class DocumentState;

// Runs once per document state; later calls return nothing.
std::optional<CommandLine> FormShow(DocumentState& doc);

}  // namespace halvora
