#include "export/text_export.h"

#include "export/export_pages.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "model/document_state.h"

namespace halvora {

bool ExportTextFile(DocumentState& doc, const std::string& fname, const TextLayoutOptions& options) {
    if (doc.pages.count == 0) return false;
    TextLines lines;
    LayoutDocumentText(doc, options, lines);
    std::string bytes;
    for (const std::u16string& line : lines) {
        bytes += ToUtf8(line);
        bytes += '\n';
    }
    if (!WriteFileAtomically(fname, bytes)) {
        ReportUnwritableFile(doc, fname);
        return false;
    }
    return true;
}

}  // namespace halvora
