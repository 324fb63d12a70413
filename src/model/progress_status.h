// The program's progress call: long operations report a percentage, shown through the Progress
// service (the opening dialog and the status bar in the window).
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

// pro: 0 ... 100. Ignored while a page is being rendered, so that a repaint is not disturbed.
void SetProStatus(DocumentState& doc, int32_t pro);

}  // namespace halvora
