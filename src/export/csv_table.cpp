#include "export/csv_table.h"

#include "edit/objects/view_geometry.h"
#include "export/csv_text.h"
#include "export/export_pages.h"
#include "export/record_text.h"
#include "export/repeated_codes.h"
#include "export/text_lines.h"
#include "foundation/atomic_file.h"
#include "model/document_state.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace halvora {

namespace {

// Whether each run continues in the cell of the next: a later run of its line starts before its
// right edge plus its height. The smallest left edge of the later runs is kept per line.
std::vector<bool> CellMarks(const std::vector<TableRun>& runs) {
    std::vector<bool> marks(runs.size(), false);
    int64_t nextleft = INT64_MAX;
    for (size_t i = runs.size(); i-- > 0;) {
        if (i + 1 < runs.size() && runs[i + 1].line != runs[i].line) nextleft = INT64_MAX;
        const TableRun& r = runs[i];
        marks[i] = nextleft < static_cast<int64_t>(r.right) + std::abs(static_cast<int64_t>(r.height));
        nextleft = std::min<int64_t>(nextleft, r.left);
    }
    return marks;
}

// The run's characters; a character after one with a wide extra spacing starts a new cell.
void AppendRunText(std::u16string& row, const TableRun& r) {
    for (size_t k = 0; k < r.text.size(); ++k) {
        if (k >= 1 && k < r.adds.size() && std::fabs(r.adds[k - 1]) > 0.5f) row += u"\";\"";
        // A quote inside the text is doubled, so that it stays in its cell.
        if (r.text[k] == u'"') row += u'"';
        row += r.text[k];
    }
}

}  // namespace

std::vector<std::u16string> TableRows(std::vector<TableRun> runs) {
    OrderIntoLines(runs);
    const std::vector<bool> marks = CellMarks(runs);
    std::vector<std::u16string> rows;
    std::u16string row;
    bool open = false;
    int32_t line = -1;
    for (size_t i = 0; i < runs.size(); ++i) {
        const TableRun& r = runs[i];
        if (r.line != line) {
            if (open) row += u'"';
            if (!row.empty()) rows.push_back(row);
            row.clear();
            open = false;
        }
        if (!open) {
            if (!row.empty()) row += u';';
            row += u'"';
            open = true;
        }
        AppendRunText(row, r);
        if (!marks[i]) {
            row += u'"';
            open = false;
        }
        line = r.line;
    }
    if (open) row += u'"';
    if (!row.empty()) rows.push_back(row);
    return rows;
}

namespace {

// Adds the run of text record t to runs when it is visible text with codes that writes something.
void AddTableRun(DocumentState& doc, const ttext& t, const ViewGeometry& view, const TPageBox& box,
                 std::vector<TableRun>& runs) {
    if (t.objtyp != kObjText || !t.textobj || t.textobj->codetext.empty()) return;
    if (t.textobj->rendermode == 3) return;
    TableRun run;
    run.xp = t.xp;
    run.yp = t.yp;
    run.hoch = t.hoch;
    const TRect rect = TextRunRect(t, view);
    run.left = rect.left;
    run.right = rect.right;
    run.height = rect.bottom - rect.top;
    const RecordText shown = ExportedRecordText(doc, t);
    const std::u16string& text = shown.text;
    const std::vector<bool> on = GlyphsOnPage(t, box);
    const std::vector<float>& adds = t.textobj->adds;
    const size_t codes = t.textobj->codetext.size();
    const auto spans = CodeSpans(text.size(), shown.starts, codes);
    const std::vector<bool> repeated =
        spans.size() == codes ? CodesRepeatedOnTheSameSpot(*t.textobj) : std::vector<bool>();
    auto repeats = [&](size_t k) { return k < repeated.size() && repeated[k]; };
    for (size_t k = 0; k < spans.size(); ++k) {
        if (repeats(k) || (k < on.size() && !on[k])) continue;
        for (size_t u = spans[k].first; u < spans[k].second; ++u) {
            if (!IsWrittenCharacter(text[u])) continue;
            run.text += text[u];
            // The spacing after a code follows its last unit; a letter printed twice on one
            // spot moves on as its repeat does.
            const size_t from = repeats(k + 1) ? k + 1 : k;
            run.adds.push_back(u + 1 == spans[k].second && from < adds.size() && from < codes ? adds[from] : 0.0f);
        }
    }
    // A span's text is given in reading order already.
    if (!shown.actual) PutInReadingOrder(run.text, run.adds);
    if (!run.text.empty()) runs.push_back(std::move(run));
}

}  // namespace

std::vector<TableRun> PageTableRuns(DocumentState& doc, int32_t page) {
    const ViewGeometry view = PageViewOf(doc, page);
    const TPageBox& box = doc.pages[static_cast<size_t>(page - 1)].pagebox;
    std::vector<TableRun> runs;
    for (const ttext& t : doc.texte) {
        if (t.page == page) AddTableRun(doc, t, view, box, runs);
    }
    DropRunsRepeatedOnTheSameSpot(runs);
    return runs;
}

std::vector<TableRun> InterpretPageTableRuns(DocumentState& doc, int32_t page) {
    std::vector<TableRun> runs;
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return runs;
    std::optional<ViewGeometry> view;
    InterpretPageAfresh(doc, page, [&](ttext& t) {
        // The page as it is once its content is loaded, as the view takes it.
        if (!view) view = PageViewOf(doc, page);
        AddTableRun(doc, t, *view, doc.pages[static_cast<size_t>(page - 1)].pagebox, runs);
        return true;
    });
    DropRunsRepeatedOnTheSameSpot(runs);
    return runs;
}

bool ExportCsvTable(DocumentState& doc, const std::string& fname) {
    if (doc.pages.count == 0) return false;
    CsvBytes csv;
    const auto count = static_cast<int32_t>(doc.pages.count);
    for (int32_t i = 1; i <= count; ++i) {
        ShowPageProgress(doc, i, count);
        TurnRotatedPage(doc, i);
        doc.view.pageed = i;
        if (doc.services().progress.cancelled()) break;
        for (const std::u16string& row : TableRows(InterpretPageTableRuns(doc, i))) csv.AddLine(row);
        ReleasePageAfterExport(doc, i);
    }
    doc.services().progress.step(0);
    doc.view.pageed = 1;
    if (!WriteFileAtomically(fname, csv.bytes())) {
        ReportUnwritableFile(doc, fname);
        return false;
    }
    return true;
}

}  // namespace halvora
