// "Export as picture..." and "Export as black/white picture": the page at its own size, in the
// orientation shown, written in the file type of the chosen filter.
#pragma once

#include "tools/scanned/scanned_page.h"

#include <cstdint>
#include <string>

namespace halvora {

// The chosen name gets the filter's extension when it has none; the file type is filter index
// + 2. The black-and-white export reduces the page to 1 bit by error diffusion first. A failure
// shows text 5 with the name and leaves no file. Returns the name written, empty on failure.
std::string ExportPicture(ScannedPage& page, const std::string& chosen, int32_t filterindex, bool blackWhite);

}  // namespace halvora
