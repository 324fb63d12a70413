#include "export/csv_fields.h"

#include "annotations/comment_links.h"
#include "export/csv_text.h"
#include "export/export_pages.h"
#include "foundation/atomic_file.h"
#include "model/document_state.h"
#include "model/page_first_use.h"

namespace halvora {

std::u16string FormFieldsCsvRow(const DocumentState& doc) {
    std::u16string line;
    const CommentLocator locator(doc);
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        const TDynaArray<TComment>& coms = doc.pages[p].comments;
        for (uint32_t i = 0; i < coms.count; ++i) {
            const TComment& c = coms[i];
            if (c.kind != kAnnotWidget) continue;
            const CommentPos at{p, i};
            // A widget's field may keep its flags and value on a record of another page.
            const int32_t button = GetBtnType(doc, locator, at);
            if (button == kCheckBox || button == kRadioNoToggleOff || button == kRadioButton) {
                AddCSVCell(line, c.ischecked ? u"ON" : u"OFF");
            } else if (const auto chosen = ChosenValues(doc, locator, at)) {
                // A list with several choices made: each on a line of its own.
                AddCSVCell(line, EscapeCSVValue(JoinedChoices(*chosen)));
            } else {
                // The value as the file stores it: its line ends (CR, LF or CR LF) come out as
                // they are, escaped.
                const std::optional<std::u16string> value = InheritedValue(doc, locator, at);
                AddCSVCell(line, EscapeCSVValue(value ? *value : c.parentsetted ? std::u16string() : c.text));
            }
        }
    }
    return line;
}

bool ExportCSVFile(DocumentState& doc, const std::string& fname) {
    EnsureAllPageAnnotations(doc);
    CsvBytes csv;
    csv.AddLine(FormFieldsCsvRow(doc));
    if (!WriteFileAtomically(fname, csv.bytes())) {
        ReportUnwritableFile(doc, fname);
        return false;
    }
    return true;
}

}  // namespace halvora
