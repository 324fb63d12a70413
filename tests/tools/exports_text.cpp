// The text kinds of the exports program: text, copytext (page A's text selected and copied),
// csvtable, csvfields, rtf (pages --from A --to B when given).
#include "exports.h"

#include "export/csv_fields.h"
#include "export/csv_table.h"
#include "export/export_pages.h"
#include "export/rtf_document.h"
#include "export/text_export.h"
#include "export/text_layout.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "model/document_state.h"

namespace {

using namespace halvora;

bool RunText(exports::Request& r) {
    TextLayoutOptions options;
    options.exportinvisible = r.invisible;
    if (!ExportTextFile(r.doc, r.target, options)) return false;
    r.files.push_back(r.target);
    return true;
}

// What the copy command puts on the clipboard, with every text object of the page selected.
bool RunCopyText(exports::Request& r) {
    const int page = r.from.value_or(1);
    if (page < 1 || static_cast<uint32_t>(page) > r.doc.pages.count) return false;
    TurnRotatedPage(r.doc, page);
    InterpretPageAfresh(r.doc, page);
    for (ttext& t : r.doc.texte) t.selected = t.page == page && t.objtyp == kObjText;
    r.doc.view.pageed = page;
    TextLines lines;
    LayoutSelectedText(r.doc, TextLayoutOptions{}, lines);
    if (!WriteFileAtomically(r.target, ToUtf8(JoinLines(lines)))) {
        ReportUnwritableFile(r.doc, r.target);
        return false;
    }
    r.files.push_back(r.target);
    return true;
}

bool RunCsvTable(exports::Request& r) {
    if (!ExportCsvTable(r.doc, r.target)) return false;
    r.files.push_back(r.target);
    return true;
}

bool RunCsvFields(exports::Request& r) {
    if (!ExportCSVFile(r.doc, r.target)) return false;
    r.files.push_back(r.target);
    return true;
}

bool RunRtf(exports::Request& r) {
    std::optional<std::pair<int32_t, int32_t>> range;
    if (r.from || r.to) range = std::pair{r.from.value_or(1), r.to.value_or(static_cast<int32_t>(r.doc.pages.count))};
    if (!ExportRtfFile(r.doc, r.target, range)) return false;
    r.files.push_back(r.target);
    return true;
}

const exports::Registration text{"text", RunText};
const exports::Registration copytext{"copytext", RunCopyText};
const exports::Registration csvtable{"csvtable", RunCsvTable};
const exports::Registration csvfields{"csvfields", RunCsvFields};
const exports::Registration rtf{"rtf", RunRtf};

}  // namespace
