#include "export/csv_fields.h"

#include "annotations/comment_links.h"
#include "export/csv_text.h"
#include "export/export_pages.h"
#include "foundation/atomic_file.h"
#include "model/document_state.h"

namespace halvora {

std::u16string FormFieldsCsvRow(const DocumentState& doc) {
    std::u16string line;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        const TDynaArray<TComment>& coms = doc.pages[p].comments;
        const ListParents parents(coms);
        for (uint32_t i = 0; i < coms.count; ++i) {
            const TComment& c = coms[i];
            if (c.kind != kAnnotWidget) continue;
            const int32_t button = GetBtnType(coms, parents, i);
            if (button == kCheckBox || button == kRadioNoToggleOff || button == kRadioButton) {
                AddCSVCell(line, c.ischecked ? u"ON" : u"OFF");
            } else {
                AddCSVCell(line, EscapeCSVValue(GetCommentText(doc, CommentPos{p, i})));
            }
        }
    }
    return line;
}

bool ExportCSVFile(DocumentState& doc, const std::string& fname) {
    CsvBytes csv;
    csv.AddLine(FormFieldsCsvRow(doc));
    if (!WriteFileAtomically(fname, csv.bytes())) {
        ReportUnwritableFile(doc, fname);
        return false;
    }
    return true;
}

}  // namespace halvora
