// The PDF/A-1b save: every page regenerated in the calibrated RGB space, pictures recompressed
// (JBIG2, JPEG), fonts embedded, and the file written as version 1.4 with the PDF/A
// identification and an sRGB output intent, unencrypted. The bytes are checked before they reach
// the target; the document keeps its content, name and modified state.
#pragma once

#include <string>
#include <vector>

namespace halvora {

class DocumentState;

struct PdfaSaveResult {
    bool written = false;
    // Why nothing was written: fonts that cannot be embedded, the checks' findings, a
    // cancelled regeneration or a failed write.
    std::vector<std::string> findings;
};

// Writes the document to name as PDF/A-1b. Every finding is shown in one error message.
PdfaSaveResult ConvertAndSavePDFA(DocumentState& doc, const std::string& name);

}  // namespace halvora
