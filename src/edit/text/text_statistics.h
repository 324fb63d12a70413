// Two small text utilities: the hint that a page holds no text (a scanned page) when a text tool
// is chosen, and the number of characters of all text of the document.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

// Message 114 as an information box when the current page is valid and none of its interpreted
// objects is text. True when the hint was shown.
bool ScanForTextObjects(DocumentState& doc);

// "Count characters...": every page interpreted in turn (with progress, cancelled between pages),
// the UTF-16 length of the Unicode text of each of its text objects summed, page 1 shown at the
// end and the sum told in an information box (messages 193 and 194). Returns the sum.
int64_t CountCharacterActionExecute(DocumentState& doc);

}  // namespace halvora
